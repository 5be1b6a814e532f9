/*
 * Loads a folder into memory once and answers GET and HEAD requests from that copy. Load walks the
 * folder, filters the entries, then puts each kept file with its .gz twin, hash tag and content
 * type into one map keyed by relative name. Answer turns the request path into such a key through
 * FileName, picks the plain or compressed bytes and builds the full HTTP response. The map is not
 * altered after Load returns; Answer only reads it.
 */
#include "service/http/StaticFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "service/util/Digest.h"
#include "service/util/Hex.h"

namespace service {

namespace fs = std::filesystem;

namespace {

// Files past this are not loaded: the folder is held in memory, and a page has no business with
// anything this large.
constexpr uintmax_t kMaxFileBytes = 256ull * 1024 * 1024;

bool ReadWhole(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    // An empty file makes this insertion set failbit on `text`, which is not tested, so such a
    // file still loads, with an empty body.
    text << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    out = std::move(text).str();
    return true;
}

// Compares whole path components, not characters: with root /srv/web, /srv/web/a.js is inside but
// /srv/web-old/a.js is not. Both paths must already be canonical, since a leftover ".." or link
// would pass the comparison.
bool Inside(const fs::path& real, const fs::path& root) {
    auto r = root.begin();
    auto p = real.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == real.end() || *p != *r) {
            return false;
        }
    }
    return true;
}

// Gives -1 for anything but a hex digit; FileName relies on that to refuse a bad escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        default:
            return "Not Found";
    }
}

}  // namespace

// Decodes first and splits afterwards, so an escaped dot or slash meets the same checks as a plain
// one: "/%2e%2e/a" becomes "/../a" and is refused. Decoding happens once, so "%252e" stays the
// literal text "%2e".
std::optional<std::string> StaticFiles::FileName(std::string_view path) {
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::string decoded;
    decoded.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            // Both digits must lie inside the path: in "/%4" the % is at 1, and 1 + 2 is not below
            // the size 3, so it is refused.
            int hi = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
            int lo = i + 2 < path.size() ? HexValue(path[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0' || c == '\\') {
            return std::nullopt;
        }
        decoded.push_back(c);
    }
    std::string name;
    size_t at = 1;
    // For "/a/" the segments are "a" and an empty one at the end (at = 3, size 3), which is let
    // through; the test on `end` tells it from "//".
    while (at <= decoded.size()) {
        size_t end = decoded.find('/', at);
        if (end == std::string::npos) {
            end = decoded.size();
        }
        std::string_view segment(decoded.data() + at, end - at);
        if (segment.empty()) {
            if (end != decoded.size()) {
                return std::nullopt;  // "//" inside the path
            }
        } else {
            if (segment.front() == '.') {
                return std::nullopt;  // ".", "..", and hidden files
            }
            if (!name.empty()) {
                name += '/';
            }
            name += segment;
        }
        at = end + 1;
    }
    // A folder path gets its index page: "/" gives "index.html" and "/docs/" gives
    // "docs/index.html", while "/docs" stays "docs".
    if (name.empty() || decoded.back() == '/') {
        name += name.empty() ? "index.html" : "/index.html";
    }
    return name;
}

// Stops at the first item that accepts. For "br, gzip;q=0.5", br is passed over, then the 5 keeps
// the weight from counting as zero, so the answer is true; an empty value gives false.
bool StaticFiles::AcceptsGzip(std::string_view acceptEncoding) {
    while (!acceptEncoding.empty()) {
        size_t comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
        std::string_view coding = Trim(item.substr(0, item.find(';')));
        std::string lower(coding);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower != "gzip" && lower != "*") {
            continue;
        }
        size_t semi = item.find(';');
        if (semi != std::string_view::npos) {
            std::string_view param = Trim(item.substr(semi + 1));
            if (param.starts_with("q=") || param.starts_with("Q=")) {
                std::string_view q = Trim(param.substr(2));
                // q=0, q=0.0, q=0.000: refused; anything else accepts.
                bool zero =
                    !q.empty() && q.front() == '0' && q.find_first_not_of("0.", 0) == std::string_view::npos;
                if (zero) {
                    continue;
                }
            }
        }
        return true;
    }
    return false;
}

// Matches the ending case-sensitively, so "A.PNG" gets the fallback type. Answer also sends
// nosniff, which tells browsers not to guess, so a new kind of file needs an entry here.
std::string_view StaticFiles::ContentType(std::string_view name) {
    struct Kind {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Kind kKinds[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
    };
    for (const Kind& kind : kKinds) {
        if (name.ends_with(kind.extension)) {
            return kind.type;
        }
    }
    return "application/octet-stream";
}

std::shared_ptr<const StaticFiles> StaticFiles::Load(const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = "--web " + dir.string() + " is not a folder that can be read";
        return nullptr;
    }
    auto files = std::shared_ptr<StaticFiles>(new StaticFiles());
    std::vector<std::pair<std::string, fs::path>> found;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        error = "cannot list " + root.string() + ": " + ec.message();
        return nullptr;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            error = "cannot list " + root.string() + ": " + ec.message();
            return nullptr;
        }
        const fs::path& entry = it->path();
        // The name as listed: a link keeps its own name, whatever it points at.
        std::string relative = entry.lexically_relative(root).generic_string();
        if (ec || relative.empty() || relative.front() == '.' || relative.find("/.") != std::string::npos) {
            // A hidden folder must also be kept from being entered; skipping only its own entry
            // would still walk what is below it.
            if (it->is_directory(ec)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        // A file is judged by where it really lies but keeps its listed name as key. Linked
        // folders are not entered, as the iterator follows no directory links with these options.
        fs::path real = fs::canonical(entry, ec);
        if (ec || !Inside(real, root) || !fs::is_regular_file(real, ec)) {
            continue;  // broken links, links out of the folder, sockets and the like
        }
        if (fs::file_size(real, ec) > kMaxFileBytes || ec) {
            continue;
        }
        found.emplace_back(relative, real);
    }
    // Reading waits for the complete listing because directory order is unspecified and a twin may
    // come after its plain file. A .gz name is never a key of its own.
    for (const auto& [name, real] : found) {
        if (name.ends_with(".gz")) {
            continue;
        }
        File file;
        if (!ReadWhole(real, file.body)) {
            error = "cannot read " + real.string();
            return nullptr;
        }
        auto twin =
            std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == name + ".gz"; });
        if (twin != found.end() && !ReadWhole(twin->second, file.gzip)) {
            error = "cannot read " + twin->second.string();
            return nullptr;
        }
        // The tag covers the uncompressed bytes; Answer derives the compressed variant's tag from
        // it.
        Digest digest = Sha256Of(file.body);
        file.etag = "\"" + HexEncode(digest.data(), 12) + "\"";
        file.type = std::string(ContentType(name));
        files->files_.emplace(name, std::move(file));
    }
    if (files->files_.find("index.html") == files->files_.end()) {
        error = "--web " + dir.string() + " holds no index.html";
        return nullptr;
    }
    return files;
}

std::optional<std::string> StaticFiles::Answer(const Request& request) const {
    if (request.method != "GET" && request.method != "HEAD") {
        return std::nullopt;
    }
    // Returning nothing leaves the request to the caller. "/v1x" is not one of these paths and is
    // looked up as a file.
    if (request.path.starts_with("/v1/") || request.path == "/v1" || request.path == "/health" ||
        request.path == "/version") {
        return std::nullopt;
    }
    const bool head = request.method == "HEAD";
    std::optional<std::string> name = FileName(request.path);
    auto found = name ? files_.find(*name) : files_.end();
    // Every answer keeps the page cross-origin isolated, its 404s included.
    std::string common =
        "Cross-Origin-Opener-Policy: same-origin\r\nCross-Origin-Embedder-Policy: require-corp\r\n"
        "Cross-Origin-Resource-Policy: same-origin\r\nX-Content-Type-Options: nosniff\r\n";
    if (!request.keepAlive) {
        common += "Connection: close\r\n";
    }
    if (found == files_.end()) {
        static constexpr std::string_view kBody = "no such file\n";
        std::string out = fmt::format(
            "HTTP/1.1 404 {}\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: {}\r\n{}\r\n",
            Reason(404), kBody.size(), common);
        if (!head) {
            out += kBody;
        }
        return out;
    }
    const File& file = found->second;
    const bool gzip = !file.gzip.empty() && AcceptsGzip(request.acceptEncoding);
    // The two encodings are different bytes and need different tags: "abc" with its quotes becomes
    // "abc-gz", the closing quote cut off and put back.
    std::string tag = gzip ? file.etag.substr(0, file.etag.size() - 1) + "-gz\"" : file.etag;
    common += fmt::format("ETag: {}\r\nCache-Control: no-cache\r\n", tag);
    // Sent with the plain bytes too, or a shared cache could hand the compressed ones to a client
    // that cannot take them.
    if (!file.gzip.empty()) {
        common += "Vary: Accept-Encoding\r\n";
    }
    bool unchanged = false;
    for (std::string_view rest = request.ifNoneMatch; !rest.empty();) {
        size_t comma = rest.find(',');
        std::string_view one = Trim(rest.substr(0, comma));
        if (one.starts_with("W/")) {
            one.remove_prefix(2);
        }
        if (one == tag || one == "*") {
            unchanged = true;
        }
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    if (unchanged) {
        // A 304 has no body. Each line in `common` brings its own CRLF, so the last one here is
        // the blank line that ends the head.
        return fmt::format("HTTP/1.1 304 {}\r\n{}\r\n", Reason(304), common);
    }
    const std::string& body = gzip ? file.gzip : file.body;
    std::string out =
        fmt::format("HTTP/1.1 200 {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n{}{}\r\n", Reason(200),
                    file.type, body.size(), gzip ? "Content-Encoding: gzip\r\n" : "", common);
    if (!head) {
        out += body;
    }
    return out;
}

}  // namespace service
