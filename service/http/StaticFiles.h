#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace service {

/// The files of one folder served over HTTP beside the API (`bungeo-server --web DIR`: the
/// browser build's page). The folder is read once, when loaded: every regular file whose real path
/// lies inside it (a link that leads out of it is left out, and so is anything hidden), with its
/// gzip-compressed twin NAME.gz when one is there. A request can only name one of those files, so
/// no path it sends reaches anything else, whatever dots, slashes or escapes it holds.
///
/// Answers carry the type by extension (application/wasm for .wasm), an ETag of the content with
/// "Cache-Control: no-cache" (the browser asks again and gets 304 while nothing changed), the
/// compressed twin with "Content-Encoding: gzip" when the request accepts gzip, and the
/// cross-origin isolation headers that the page's threads (shared memory) need.
class StaticFiles {
public:
    /// Reads `dir`; null with `error` set when it is not a readable folder or holds no index.html.
    static std::shared_ptr<const StaticFiles> Load(const std::filesystem::path& dir, std::string& error);

    struct Request {
        std::string_view method;  // GET or HEAD; others are not for these files
        std::string_view path;    // the target's path, without its query
        std::string_view acceptEncoding;
        std::string_view ifNoneMatch;
        bool keepAlive = true;
    };
    /// The whole answer (head and body) when the request is for these files: a GET or HEAD of a
    /// path outside the API. Nothing for a request the API answers (/v1/..., /health, /version,
    /// other methods).
    std::optional<std::string> Answer(const Request& request) const;

    /// The request path as a file name of the folder ("/" is "index.html"), or nothing when it
    /// cannot name one: bad escapes, a NUL, a backslash, "." or ".." segments, hidden names.
    static std::optional<std::string> FileName(std::string_view path);
    /// Whether an Accept-Encoding value takes gzip (listed, and not with q=0).
    static bool AcceptsGzip(std::string_view acceptEncoding);
    static std::string_view ContentType(std::string_view name);

    size_t fileCount() const { return files_.size(); }

private:
    struct File {
        std::string body;
        std::string gzip;  // empty when there is no compressed twin
        std::string etag;
        std::string type;
    };
    std::map<std::string, File, std::less<>> files_;
};

}  // namespace service
