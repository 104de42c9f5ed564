/*
 * Tests how the page server serves embedded files stored brotli-compressed. find_page_file maps a
 * request path to a table key, falling back to "/index.html" for anything it cannot find or
 * decompress. serve_page_file decompresses the entry and picks a content type from the key. For
 * HTML it also adds a Content-Security-Policy header whose script-src directive gains the table's
 * hashes.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/page_server.hpp"

namespace penwick::main {
namespace {

std::vector<unsigned char> compressed(const std::string& bytes) {
  // The maximum compressed size plus some slack bounds the output. The buffer is then cut to the
  // size the encoder reports.
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
  std::vector<unsigned char> out(size);
  // Compression uses quality 5 with the default window.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()));
  out.resize(size);
  return out;
}

const std::string index_html = "<!doctype html><div id=\"root\"></div>";
const std::string worker_js = "self.onmessage = () => {};";
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

class PageServer : public ::testing::Test {
 protected:
  const std::vector<unsigned char> index_bytes = compressed(index_html);
  const std::vector<unsigned char> worker_bytes = compressed(worker_js);
  const std::vector<unsigned char> png_bytes = compressed(png);
  // These two bytes do not decompress to the declared 10 bytes, so the entry counts as missing.
  const std::vector<unsigned char> broken = {0x12, 0x34};
  // Each entry holds the key, the compressed bytes, and the size after decompression.
  const EmbeddedFile table[4] = {
      {"/index.html", index_bytes, index_html.size()},
      {"/assets/tidy.worker-AbCd1234.js", worker_bytes, worker_js.size()},
      {"/portrait.png", png_bytes, png.size()},
      {"/broken.css", broken, 10},
  };
  // These hashes are added to script-src on HTML pages.
  const std::string_view hashes[1] = {"'sha256-worker'"};
  // index.html is listed here with no hashes of its own.
  const PageHashes pages[1] = {{"/index.html", {}}};
  const EmbeddedFiles files{table, hashes, pages};
  const AppContext context{.content_security_policy = "default-src 'self'; script-src 'self'; img-src 'self' data:",
                           .files = &files};
};

// The cases show the fallbacks: a trailing slash is dropped, percent escapes are decoded, and an
// empty, unknown or undecodable path gives the entry document.
TEST_F(PageServer, FindsFilesWithTheFallbacks) {
  const struct {
    const char* path;
    const char* key;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index", "/index.html"},
      {"/missing", "/index.html"},
      {"/assets/tidy.worker-AbCd1234.js/", "/assets/tidy.worker-AbCd1234.js"},
      {"/assets/tidy%2Eworker-AbCd1234.js", "/assets/tidy.worker-AbCd1234.js"},
      {"/%ff%fe", "/index.html"},
      {"/broken.css", "/index.html"},  // bytes that do not decompress count as missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto found = find_page_file(files, c.path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->key, c.key);
  }
}

TEST_F(PageServer, HtmlCarriesThePolicyWithTheScriptHashes) {
  const auto response = serve_page_file(context, "/");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "text/html");
  EXPECT_EQ(response.body, index_html);
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].first, "Content-Security-Policy");
  // The hash goes after the existing sources in script-src; the other directives are unchanged.
  EXPECT_EQ(response.headers[0].second, "default-src 'self'; script-src 'self' 'sha256-worker'; img-src 'self' data:");
}

TEST_F(PageServer, OtherFilesGoUnchangedWithoutPolicy) {
  const auto worker = serve_page_file(context, "/assets/tidy.worker-AbCd1234.js");
  EXPECT_EQ(worker.content_type, "text/javascript");
  EXPECT_EQ(worker.body, worker_js);
  // Only HTML gets the policy header.
  EXPECT_TRUE(worker.headers.empty());
  const auto image = serve_page_file(context, "/portrait.png");
  EXPECT_EQ(image.content_type, "image/png");
  EXPECT_EQ(image.body, png);
}

TEST(EmbeddedTable, WithoutAnEntryDocumentNothingIsServed) {
  const EmbeddedFiles empty{{}, {}, {}};
  const AppContext context{.files = &empty};
  // With no "/index.html" entry there is no fallback, so even "/" gets 404.
  EXPECT_EQ(serve_page_file(context, "/").status, 404);
}

}  // namespace
}  // namespace penwick::main
