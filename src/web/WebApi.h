#pragma once

#include "WebData.h"
#include "base/HttpExchange.h"

// The read-only JSON API under /api/v1/: status, history, events, tones, usage. Times are UTC ISO
// 8601 ("2027-01-02T10:00:00Z"); a bad parameter gets 400, an unknown path 404, a missing store
// 404, each with {"error": "..."}. now: the wall clock, UTC seconds.
ServedReply AnswerApi(const std::string &path, const std::string &query, WebData &data, qint64 now);

// A JSON error reply.
ServedReply JsonError(int status, const char *text);

// The most points a history series has, and the most events one answer lists.
inline constexpr int MaxHistoryPoints = 2000;
inline constexpr int DefaultHistoryPoints = 300;
inline constexpr int MaxEvents = 1000;
