#pragma once

/// Runs bungeo-server under the abuse figures and prints server_rss_chunked_attack_mb,
/// server_health_ms_slow1000 and server_sigterm_ms; false when a server could not start.
bool RunAbuseFigures();
