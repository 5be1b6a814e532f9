/*
 * Turns the bytes of a connection into an HttpRequest with a state machine that can pause at any
 * byte. Feed routes input by state: FeedHead gathers bytes up to the blank line and ParseHead
 * checks them, then the reader rests in HeadDone until ReadBody is called, after which FeedBody
 * counts bytes or FeedChunked decodes chunks. Each step reports how much it used, so the caller
 * keeps the rest. Fail moves the reader to Failed, which it leaves only through Reset.
 */
#include "service/http/HttpRequestReader.h"

#include <algorithm>
#include <cstring>

#include "service/util/Hex.h"

namespace service {

namespace {

/// Longest chunk-size line (with extensions) and trailer line accepted.
constexpr size_t kMaxFramingLine = 1024;

bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // strchr also matches the terminating NUL of the list, so a NUL byte has to be excluded
    // separately.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

/// Visible characters, spaces and tabs; no control bytes (a NUL or a bare CR ends smuggling games).
bool IsFieldValue(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Compared as unsigned, so bytes from 0x80 up are accepted; as a signed char they would be
        // negative and fail the range test.
        auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u != 0x7f);
    });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

/// Calls `each` with every comma-separated element of a header value, trimmed and lower-cased.
template <typename Each>
void ForEachListItem(std::string_view value, Each each) {
    // Empty elements are skipped: "Close,, Keep-Alive" yields "close" and "keep-alive". Without a
    // comma, substr takes the whole rest and the loop ends after it.
    while (!value.empty()) {
        size_t comma = value.find(',');
        std::string_view item = Trim(value.substr(0, comma));
        if (!item.empty()) {
            each(Lower(item));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        value.remove_prefix(comma + 1);
    }
}

/// Moves bytes up to and including the next line feed from [p, end) into `line`. True when the line
/// is whole (its CR LF stripped); `tooLong` when it passes `maxLength` first, `bare` when the line
/// feed has no carriage return before it.
bool TakeLine(const char*& p, const char* end, std::string& line, size_t maxLength, bool& tooLong,
              bool& bare) {
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = newline != nullptr ? newline + 1 : end;
    // The extra 2 leaves room for the CR LF, so a limit of 1024 allows 1026 raw bytes. Testing
    // before the append means `line` never grows beyond that.
    if (line.size() + static_cast<size_t>(stop - p) > maxLength + 2) {
        tooLong = true;
        return false;
    }
    line.append(p, stop);
    p = stop;
    if (newline == nullptr) {
        return false;
    }
    // Looks in `line` rather than in the new input, because the CR may have arrived at the end of
    // an earlier read and the LF at the start of this one.
    if (line.size() < 2 || line[line.size() - 2] != '\r') {
        bare = true;
        return false;
    }
    line.resize(line.size() - 2);
    return true;
}

}  // namespace

// The view points into the stored header and goes stale once the reader is reset or the headers
// change.
std::string_view HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// Restores everything but the limits, so that a half-read line or a chunk count cannot leak into
// the next request.
void HttpRequestReader::Reset() {
    state_ = State::Head;
    started_ = false;
    request_ = HttpRequest{};
    head_.clear();
    line_.clear();
    chunkStep_ = ChunkStep::Size;
    chunkLeft_ = 0;
    trailerBytes_ = 0;
    failureStatus_ = 0;
    failureMessage_.clear();
}

void HttpRequestReader::Fail(int status, std::string message) {
    state_ = State::Failed;
    failureStatus_ = status;
    failureMessage_ = std::move(message);
}

size_t HttpRequestReader::Feed(const char* data, size_t size) {
    switch (state_) {
        case State::Head:
            return FeedHead(data, size);
        case State::Body:
            return request_.chunked ? FeedChunked(data, size) : FeedBody(data, size);
        // HeadDone, Complete and Failed take no bytes; feeding again makes no progress until
        // ReadBody or Reset has been called.
        default:
            return 0;
    }
}

size_t HttpRequestReader::FeedHead(const char* data, size_t size) {
    size_t used = 0;
    // Empty lines before a request line are allowed (some clients end a body with an extra CR LF).
    while (head_.empty() && used < size && (data[used] == '\r' || data[used] == '\n')) {
        ++used;
    }
    // Taken when only line breaks came, or nothing at all. started_ is left alone, so stray line
    // breaks do not count as the start of a request.
    if (used == size) {
        return used;
    }
    started_ = true;
    // The head, its closing empty line included, may have at most maxHeadBytes.
    size_t searchFrom = head_.size() >= 3 ? head_.size() - 3 : 0;
    // An unfinished head is always shorter than the limit here, since reaching it fails below, so
    // the subtraction cannot wrap.
    size_t take = std::min(size - used, limits_.maxHeadBytes - head_.size());
    size_t before = head_.size();
    head_.append(data + used, take);
    // The blank line may be split between calls. Starting three bytes before the old end finds it
    // when, for example, "\r\n\r" was already held and "\n" comes now.
    size_t end = head_.find("\r\n\r\n", searchFrom);
    if (end == std::string::npos) {
        if (head_.size() >= limits_.maxHeadBytes) {
            Fail(431, "the request head is larger than the server accepts");
        }
        return used + take;
    }
    // With 100 bytes held before and the blank line found at 118, 22 bytes of this input belong to
    // the head. Whatever was appended beyond them is reported as unused, so the caller feeds it
    // again as body or next request.
    size_t consumed = end + 4 - before;
    // Keeps the CR LF of the last line, because ParseHead relies on each line having one.
    head_.resize(end + 2);
    if (ParseHead()) {
        state_ = State::HeadDone;
    }
    // ParseHead has copied what it needs into request_, so the raw head can be freed while the
    // body is read.
    head_.clear();
    head_.shrink_to_fit();
    return used + consumed;
}

// Works in two passes: lines are first split, checked and stored, then the headers that control
// framing and connection reuse are interpreted. The checks that compare headers therefore see all
// of them, whatever their order. Each false return has gone through Fail, which set the status and
// message.
bool HttpRequestReader::ParseHead() {
    std::string_view rest = head_;
    bool first = true;
    bool sawLength = false;
    bool sawEncoding = false;
    bool close = false;
    bool keepAlive = false;
    while (!rest.empty()) {
        // The search always succeeds: the head ends in CR LF and every round removes exactly one
        // line with its ending.
        size_t crlf = rest.find("\r\n");
        std::string_view line = rest.substr(0, crlf);
        rest.remove_prefix(crlf + 2);
        if (line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos) {
            Fail(400, "a line of the request head has a stray line break");
            return false;
        }
        if (first) {
            first = false;
            if (!ParseRequestLine(line)) {
                return false;
            }
            continue;
        }
        if (!ParseHeader(line)) {
            return false;
        }
    }
    for (const auto& [name, value] : request_.headers) {
        if (name == "content-length") {
            // Eighteen digits stay below 10^18 and fit a uint64_t, so stoull cannot overflow. The
            // digit test also keeps out signs and spaces, which stoull would accept.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                Fail(400, "Content-Length must be a whole number");
                return false;
            }
            uint64_t length = std::stoull(value);
            // Repeating the same length is accepted: "5" twice passes, "5" and "6" fails.
            if (sawLength && length != request_.contentLength) {
                Fail(400, "the request has two different Content-Length headers");
                return false;
            }
            sawLength = true;
            request_.contentLength = length;
        } else if (name == "transfer-encoding") {
            // Starts false for a second Transfer-Encoding header, which is thereby refused. The
            // count catches the rest: an empty value has 0 items and "chunked, chunked" has 2.
            bool onlyChunked = !sawEncoding;
            int items = 0;
            ForEachListItem(value, [&](const std::string& item) {
                ++items;
                onlyChunked = onlyChunked && item == "chunked";
            });
            if (!onlyChunked || items != 1) {
                Fail(501, "only the chunked transfer coding is served");
                return false;
            }
            sawEncoding = true;
            request_.chunked = true;
        } else if (name == "connection") {
            ForEachListItem(value, [&](const std::string& item) {
                close = close || item == "close";
                keepAlive = keepAlive || item == "keep-alive";
            });
        } else if (name == "expect") {
            if (Lower(value) != "100-continue") {
                Fail(417, "only the expectation 100-continue is served");
                return false;
            }
            request_.expectContinue = true;
        }
    }
    // Each of the two gives its own answer to where the body ends, so the request is refused
    // rather than one of them preferred.
    if (sawLength && sawEncoding) {
        Fail(400, "a request may not carry both Content-Length and Transfer-Encoding");
        return false;
    }
    if (request_.chunked && request_.minorVersion == 0) {
        Fail(400, "HTTP/1.0 has no chunked bodies");
        return false;
    }
    // HTTP/1.1 stays open unless "close" is given, HTTP/1.0 closes unless "keep-alive" is given,
    // and "close" wins when both appear.
    request_.keepAlive = request_.minorVersion == 1 ? !close : keepAlive && !close;
    return true;
}

bool HttpRequestReader::ParseRequestLine(std::string_view line) {
    // The outermost spaces delimit the target, so "GET /a b HTTP/1.1" yields the target "/a b",
    // which the character test below then rejects.
    size_t firstSpace = line.find(' ');
    size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        Fail(400, "the request line must be METHOD TARGET VERSION");
        return false;
    }
    std::string_view method = line.substr(0, firstSpace);
    std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string_view version = line.substr(lastSpace + 1);
    if (!IsToken(method) || method.size() > 16) {
        Fail(400, "the request method is not a token");
        return false;
    }
    // Needing a leading slash rules out absolute URLs and "*". Bytes from 0x80 up are let through.
    if (target.empty() || target.front() != '/' || !std::all_of(target.begin(), target.end(), [](char c) {
            auto u = static_cast<unsigned char>(c);
            return u > 0x20 && u != 0x7f;
        })) {
        Fail(400, "the request target must be a path");
        return false;
    }
    if (version == "HTTP/1.1") {
        request_.minorVersion = 1;
    } else if (version == "HTTP/1.0") {
        request_.minorVersion = 0;
    } else if (version.substr(0, 5) == "HTTP/") {
        Fail(505, "only HTTP/1.0 and HTTP/1.1 are served");
        return false;
    } else {
        Fail(400, "the request line must end in an HTTP version");
        return false;
    }
    request_.method = std::string(method);
    // "/a?x=1" becomes "/a", and a target without "?" or "#" is kept whole. Percent escapes are
    // not decoded here.
    request_.path = std::string(target.substr(0, target.find_first_of("?#")));
    return true;
}

bool HttpRequestReader::ParseHeader(std::string_view line) {
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        Fail(400, "folded header lines are not accepted");
        return false;
    }
    size_t colon = line.find(':');
    // The token test also refuses an empty name and a space before the colon, as in "Host : x".
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
        Fail(400, "a header line must be NAME: VALUE");
        return false;
    }
    std::string_view value = Trim(line.substr(colon + 1));
    if (!IsFieldValue(value)) {
        Fail(400, "a header value holds a control character");
        return false;
    }
    if (request_.headers.size() >= limits_.maxHeaders) {
        Fail(431, "the request has more headers than the server accepts");
        return false;
    }
    request_.headers.emplace_back(Lower(line.substr(0, colon)), std::string(value));
    return true;
}

void HttpRequestReader::ReadBody() {
    if (state_ != State::HeadDone) {
        return;
    }
    // A chunked body has no total up front, so its size limit is applied by FeedChunked at each
    // size line.
    if (request_.chunked) {
        state_ = State::Body;
        chunkStep_ = ChunkStep::Size;
        return;
    }
    if (request_.contentLength > limits_.maxBodyBytes) {
        Fail(413, "the body is larger than the server accepts");
        return;
    }
    if (request_.contentLength == 0) {
        state_ = State::Complete;
        return;
    }
    // Reserved only after the limit check, so a declared length cannot ask for more memory than
    // maxBodyBytes.
    request_.body.reserve(static_cast<size_t>(request_.contentLength));
    state_ = State::Body;
}

size_t HttpRequestReader::FeedBody(const char* data, size_t size) {
    // Takes no more than the declared length still lacks; bytes past it belong to the next
    // request.
    size_t take = std::min<uint64_t>(size, request_.contentLength - request_.body.size());
    request_.body.append(data, take);
    if (request_.body.size() == request_.contentLength) {
        state_ = State::Complete;
    }
    return take;
}

bool HttpRequestReader::ParseChunkSize() {
    std::string_view text = line_;
    uint64_t value = 0;
    size_t digits = 0;
    while (digits < text.size() && HexDigitValue(text[digits]) >= 0) {
        // Tested before multiplying: a value of at most 2^56 gives at most 2^60 + 15 after one
        // more digit, so it cannot wrap. A longer number is already far too large.
        if (value > (uint64_t{1} << 56)) {
            Fail(413, "the body is larger than the server accepts");
            return false;
        }
        value = value * 16 + static_cast<uint64_t>(HexDigitValue(text[digits]));
        ++digits;
    }
    // "1a;name=x" gives 26 and the extension is ignored, while "1a x" is refused because something
    // other than ";" follows the digits.
    std::string_view after = Trim(text.substr(digits));
    if (digits == 0 || (!after.empty() && after.front() != ';') || !IsFieldValue(after)) {
        Fail(400, "a chunk size line is malformed");
        return false;
    }
    chunkLeft_ = value;
    return true;
}

// Cycles through Size, Data and DataEnd for each chunk. A size of zero leads to Trailer, where an
// empty line completes the request. All progress is in members, so the input may be cut anywhere.
size_t HttpRequestReader::FeedChunked(const char* data, size_t size) {
    const char* p = data;
    const char* end = data + size;
    while (p < end && state_ == State::Body) {
        if (chunkStep_ == ChunkStep::Data) {
            size_t take = std::min<uint64_t>(chunkLeft_, static_cast<uint64_t>(end - p));
            request_.body.append(p, take);
            p += take;
            chunkLeft_ -= take;
            if (chunkLeft_ == 0) {
                chunkStep_ = ChunkStep::DataEnd;
            }
            continue;
        }
        if (chunkStep_ == ChunkStep::DataEnd) {
            // The CR and LF after the data are collected in line_, since they may arrive in
            // separate calls. line_ must be empty on entry to this step, which the clear after
            // each size line ensures.
            line_.push_back(*p++);
            if (line_.size() == 2) {
                if (line_ != "\r\n") {
                    Fail(400, "chunk data must end in CR LF");
                    break;
                }
                line_.clear();
                chunkStep_ = ChunkStep::Size;
            }
            continue;
        }
        bool tooLong = false;
        bool bare = false;
        // False without a flag means all input was used, which ends the loop; with a flag, Fail
        // changes state_, which ends it too.
        if (!TakeLine(p, end, line_, kMaxFramingLine, tooLong, bare)) {
            if (tooLong) {
                Fail(400, "a chunk framing line is too long");
            } else if (bare) {
                Fail(400, "a chunk framing line must end in CR LF");
            }
            continue;
        }
        // Trailer lines are checked and counted towards maxHeadBytes but not kept, so they never
        // show up among the headers.
        if (chunkStep_ == ChunkStep::Trailer) {
            if (line_.empty()) {
                state_ = State::Complete;
            } else if ((trailerBytes_ += line_.size()) > limits_.maxHeadBytes) {
                Fail(431, "the request trailers are larger than the server accepts");
            } else if (!IsFieldValue(line_)) {
                Fail(400, "a trailer holds a control character");
            }
            line_.clear();
            continue;
        }
        if (!ParseChunkSize()) {
            break;
        }
        line_.clear();
        // The limit test subtracts what is held instead of adding the chunk size to it. With a
        // limit of 100 and 90 bytes held, a chunk of 10 passes and one of 11 is refused.
        if (chunkLeft_ == 0) {
            chunkStep_ = ChunkStep::Trailer;
        } else if (chunkLeft_ > limits_.maxBodyBytes - request_.body.size()) {
            // Refused from the size line, before any of the chunk is read.
            Fail(413, "the body is larger than the server accepts");
        } else {
            chunkStep_ = ChunkStep::Data;
        }
    }
    return static_cast<size_t>(p - data);
}

}  // namespace service
