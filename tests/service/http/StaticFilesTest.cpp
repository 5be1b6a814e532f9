/*
 * Checks how static files are chosen and sent. FileName and AcceptsGzip are tested as plain
 * functions on text. The folder tests load a small site from disk and read the complete response
 * as one string, status line, headers and body together. Between them they cover paths and links
 * that lead out of the folder, the choice between a file and its compressed twin, and revalidation
 * by tag.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "service/http/StaticFiles.h"
#include "tests/service/ServiceTestSupport.h"

namespace service::testing {
namespace {

namespace fs = std::filesystem;

TEST(StaticFilesTest, RequestPathsNameOnlyFilesInsideTheFolder) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
    // Escapes are decoded before the name is judged, so %2e%2e is refused like a plain pair of
    // dots and %62 becomes a harmless b. Refused are segments that start with a dot, empty
    // segments, NUL, backslash, cut-off or non-hexadecimal escapes, and paths without a leading
    // slash. A path ending in a slash names the index.html of that folder.
    const Case cases[] = {
        {"/", "index.html"},
        {"/bungeo.wasm", "bungeo.wasm"},
        {"/sub/", "sub/index.html"},
        {"/sub/a%20b.js", "sub/a b.js"},
        {"/%62ungeo.js", "bungeo.js"},
        {"/../etc/passwd", std::nullopt},
        {"/a/../../etc/passwd", std::nullopt},
        {"/%2e%2e/etc/passwd", std::nullopt},
        {"/%2E%2e%2fetc/passwd", std::nullopt},
        {"/./index.html", std::nullopt},
        {"/.git/config", std::nullopt},
        {"/a//b", std::nullopt},
        {"/a%00.html", std::nullopt},
        {"/a%5c..%5cb", std::nullopt},
        {"/a%2", std::nullopt},
        {"/a%zz", std::nullopt},
        {"relative", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaticFiles::FileName(c.path), c.name) << c.path;
    }
}

TEST(StaticFilesTest, GzipIsSentOnlyWhereTheBrowserTakesIt) {
    struct Case {
        const char* header;
        bool gzip;
    };
    // In Accept-Encoding a weight of 0 means not acceptable, however many decimals it is written
    // with. Names match whole and in any case, so GZIP counts and x-gzip2 does not. Spaces around
    // the semicolon are allowed.
    const Case cases[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {"*", true},
        {"", false},
        {"deflate, br", false},
        {"gzip;q=0", false},
        {"gzip;q=0.000", false},
        {"x-gzip2", false},
        {"br, gzip ; q=0.1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaticFiles::AcceptsGzip(c.header), c.gzip) << c.header;
    }
}

// Lays out a site folder with a secret beside it, plus links that lead out of the site and one
// that stays inside. Load, Get and Header then let a test ask for a path and pick the response
// apart.
class StaticFilesFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir_ / "site" / "index.html", "<!doctype html>page");
        // The length 4 is needed because the text begins with a NUL, at which a string built from
        // the literal alone would end.
        WriteFile(dir_ / "site" / "bungeo.wasm", std::string("\0asm", 4) + "body");
        WriteFile(dir_ / "site" / "bungeo.wasm.gz", "compressed");
        WriteFile(dir_ / "site" / ".hidden", "secret");
        WriteFile(dir_ / "secret.txt", "outside");
        fs::create_symlink(dir_ / "secret.txt", dir_ / "site" / "leak.txt");
        // Leads to the parent folder, so up/secret.txt is a harmless name by its text, and only
        // following the link shows that it lies outside.
        fs::create_directory_symlink(dir_.Path(), dir_ / "site" / "up");
        WriteFile(dir_ / "site" / "inside.txt", "inside");
        fs::create_symlink(dir_ / "site" / "inside.txt", dir_ / "site" / "alias.txt");
    }

    std::shared_ptr<const StaticFiles> Load() {
        std::string error;
        auto files = StaticFiles::Load(dir_ / "site", error);
        EXPECT_TRUE(files) << error;
        return files;
    }

    static std::string Get(const StaticFiles& files, const char* path, const char* encoding = "",
                           const char* etag = "", const char* method = "GET") {
        auto answer = files.Answer({method, path, encoding, etag, true});
        return answer ? *answer : "(not ours)";
    }

    static std::string Header(const std::string& answer, const std::string& name) {
        // The leading line break makes the name match only at the start of a line. The 4 added
        // below covers that break and the colon and space after the name. A missing header gives
        // an empty string, the same as an empty value.
        size_t at = answer.find("\r\n" + name + ": ");
        if (at == std::string::npos) {
            return {};
        }
        at += name.size() + 4;
        return answer.substr(at, answer.find("\r\n", at) - at);
    }

    ScratchDir dir_;
};

TEST_F(StaticFilesFolderTest, ServesTheFolderAndNothingOutsideIt) {
    auto files = Load();
    ASSERT_TRUE(files);
    const std::string page = Get(*files, "/");
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 ")) << page;
    EXPECT_TRUE(page.ends_with("<!doctype html>page"));
    EXPECT_EQ(Header(page, "Content-Type"), "text/html; charset=utf-8");
    // The page's threads need it cross-origin isolated.
    EXPECT_EQ(Header(page, "Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(Header(page, "Cross-Origin-Embedder-Policy"), "require-corp");
    // no-cache lets the browser keep a copy but makes it ask before using it, which the tags
    // tested below answer with a 304.
    EXPECT_EQ(Header(page, "Cache-Control"), "no-cache");

    // A link that stays inside is served; one that leads out, a hidden file and a path out are not.
    EXPECT_TRUE(Get(*files, "/alias.txt").ends_with("inside"));
    for (const char* refused :
         {"/leak.txt", "/up/secret.txt", "/.hidden", "/../secret.txt", "/%2e%2e/secret.txt"}) {
        const std::string answer = Get(*files, refused);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 404 ")) << refused << ": " << answer;
        EXPECT_EQ(answer.find("outside"), std::string::npos) << refused;
        // Covers the content of .hidden and also the requested path: several of these paths
        // contain the word, so the 404 may not echo them.
        EXPECT_EQ(answer.find("secret"), std::string::npos) << refused;
    }
    // The API's paths and other methods are left to the API.
    EXPECT_EQ(Get(*files, "/v1/login"), "(not ours)");
    EXPECT_EQ(Get(*files, "/health"), "(not ours)");
    // The file exists, so it is the method alone that makes the request not ours.
    EXPECT_EQ(Get(*files, "/index.html", "", "", "POST"), "(not ours)");
}

TEST_F(StaticFilesFolderTest, SendsTheCompressedTwinTypesAndRevalidates) {
    auto files = Load();
    ASSERT_TRUE(files);
    const std::string plain = Get(*files, "/bungeo.wasm");
    EXPECT_EQ(Header(plain, "Content-Type"), "application/wasm");
    EXPECT_EQ(Header(plain, "Content-Encoding"), "");
    EXPECT_TRUE(plain.ends_with(std::string("\0asm", 4) + "body"));
    // Sent with the plain form too: without it a shared cache could hand one form to a browser
    // that asked for the other.
    EXPECT_EQ(Header(plain, "Vary"), "Accept-Encoding");

    const std::string packed = Get(*files, "/bungeo.wasm", "gzip, br");
    EXPECT_EQ(Header(packed, "Content-Encoding"), "gzip");
    // The length of the word "compressed": the .gz file is sent as it lies on disk, and this one
    // is not even real gzip data.
    EXPECT_EQ(Header(packed, "Content-Length"), "10");
    EXPECT_TRUE(packed.ends_with("compressed"));
    EXPECT_NE(Header(packed, "ETag"), Header(plain, "ETag")) << "the two bodies differ, so must their tags";

    // The browser's copy is still good: 304 without a body, for each form under its own tag.
    const std::string tag = Header(packed, "ETag");
    // Sends back the tag just received, as a browser does when it checks its copy.
    const std::string again = Get(*files, "/bungeo.wasm", "gzip", tag.c_str());
    EXPECT_TRUE(again.starts_with("HTTP/1.1 304 ")) << again;
    EXPECT_TRUE(again.ends_with("\r\n\r\n"));
    EXPECT_TRUE(Get(*files, "/bungeo.wasm", "", tag.c_str()).starts_with("HTTP/1.1 200 "))
        << "the compressed copy's tag does not stand for the plain body";

    // HEAD: the same head, no body.
    const std::string head = Get(*files, "/bungeo.wasm", "", "", "HEAD");
    // HEAD reports the 8 bytes a GET would send, although none follow the blank line that ends the
    // head.
    EXPECT_EQ(Header(head, "Content-Length"), Header(plain, "Content-Length"));
    EXPECT_TRUE(head.ends_with("\r\n\r\n"));
}

// Load reports failure by a null result and a reason in error. A missing folder and a folder
// without a start page are told apart.
TEST_F(StaticFilesFolderTest, AFolderThatCannotServeAPageIsRefused) {
    std::string error;
    EXPECT_FALSE(StaticFiles::Load(dir_ / "missing", error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    fs::create_directories(dir_ / "empty");
    EXPECT_FALSE(StaticFiles::Load(dir_ / "empty", error));
    EXPECT_NE(error.find("no index.html"), std::string::npos) << error;
}

}  // namespace
}  // namespace service::testing
