#pragma once

#include <string>

#include "service/api/Error.h"

/// What a player reads when the backend could not do what was asked: a short Korean sentence that
/// says what happened and what to do next (try again, check the connection, wait). The error's code
/// and English detail are for the log; the caller writes them there and never onto the screen.
/// Every popup that explains a backend failure takes its text from here.
std::string PlayerErrorText(const service::Error& error);

/// The error a probe stands for when the backend answered it with HTTP `status` instead of "ok":
/// the service is not up (503), the address is throttled (429), anything else a server fault.
/// `detail` is the answer's body, kept for the log.
service::Error ProbeAnswerError(int status, std::string detail);
