#pragma once

/// Runs bungeo-server under the abuse figures and prints server_rss_chunked_attack_mb,
/// server_health_ms_slow1000, server_health_ms_one_address_2300, server_rss_unread_answers_mb and
/// server_sigterm_ms; false when a server could not start.
bool RunAbuseFigures();
