// embed_dist DIST_FOLDER OUT_FOLDER
//
// Build step: compresses every file of the page's build with Brotli and
// writes the table the program carries: OUT_FOLDER/embedded_files_data.cpp
// (keys, sizes, the scripts' SHA-256 hashes for the content security policy,
// the inline-script hashes of each HTML file) and OUT_FOLDER/embedded_files_data.S,
// which pulls the compressed bytes in with .incbin so that no large array has
// to be compiled.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string brotli(const std::string& bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string compressed(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(compressed.data()))) {
    return {};
  }
  compressed.resize(size);
  return compressed;
}

// "'sha256-" + Base64 of the digest + "'".
std::string script_hash(const std::string& bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string hash = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return hash;
}

// The text of every <script> element without a src attribute.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = html.find("<script", at)) != std::string::npos) {
    const std::size_t tag_end = html.find('>', at);
    if (tag_end == std::string::npos) break;
    const std::string tag = html.substr(at, tag_end - at);
    const std::size_t close = html.find("</script>", tag_end);
    if (close == std::string::npos) break;
    if (tag.find(" src=") == std::string::npos) scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    at = close;
  }
  return scripts;
}

std::string cpp_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_dist DIST_FOLDER OUT_FOLDER\n";
    return 2;
  }
  const fs::path dist = argv[1];
  const fs::path out = argv[2];
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  if (files.empty()) {
    std::cerr << "embed_dist: " << dist << " holds no files\n";
    return 1;
  }
  fs::create_directories(out / "blobs");

  std::ostringstream assembly;
  std::ostringstream table;
  std::ostringstream scripts;
  std::ostringstream pages;
  std::ostringstream page_arrays;
  assembly << "  .section .rodata\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string bytes = read_file(files[i]);
    const std::string compressed = brotli(bytes);
    if (compressed.empty()) {
      std::cerr << "embed_dist: cannot compress " << files[i] << '\n';
      return 1;
    }
    const fs::path blob = fs::absolute(out / "blobs" / (std::to_string(i) + ".br"));
    if (!write_file(blob, compressed)) return 1;
    const std::string symbol = "penwick_embedded_" + std::to_string(i);
    assembly << "  .global " << symbol << "\n" << symbol << ":\n  .incbin " << cpp_string(blob.string()) << "\n";
    const std::string key = "/" + fs::relative(files[i], dist).generic_string();
    table << "    {" << cpp_string(key) << ", {" << symbol << ", " << compressed.size() << "}, " << bytes.size()
          << "},\n";
    if (key.ends_with(".js")) scripts << "    " << cpp_string(script_hash(bytes)) << ",\n";
    if (key.ends_with(".html")) {
      const std::string array = "page_" + std::to_string(i);
      page_arrays << "const std::string_view " << array << "[] = {\"\"";
      std::size_t count = 0;
      for (const std::string& script : inline_scripts(bytes)) {
        page_arrays << ", " << cpp_string(script_hash(script));
        ++count;
      }
      page_arrays << "};\n";
      pages << "    {" << cpp_string(key) << ", std::span<const std::string_view>(" << array << " + 1, " << count
            << ")},\n";
    }
  }
  assembly << "  .section .note.GNU-stack,\"\",@progbits\n";

  std::ostringstream source;
  source << "// Generated by embed_dist from the page's build; do not edit.\n"
         << "#include \"main/embedded_files.hpp\"\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    source << "extern \"C\" const unsigned char penwick_embedded_" << i << "[];\n";
  }
  source << "\nnamespace penwick::main {\nnamespace {\n\n"
         << "const EmbeddedFile table[] = {\n" << table.str() << "};\n\n"
         << "const std::string_view script_hashes[] = {\n    \"\",\n" << scripts.str() << "};\n\n"
         << page_arrays.str() << "\nconst PageHashes page_hashes[] = {\n" << pages.str() << "};\n\n"
         << "}  // namespace\n\n"
         << "const EmbeddedFiles& built_in_files() {\n"
         << "  static const EmbeddedFiles files(table, std::span<const std::string_view>(script_hashes).subspan(1),\n"
         << "                                   page_hashes);\n"
         << "  return files;\n}\n\n}  // namespace penwick::main\n";

  if (!write_file(out / "embedded_files_data.cpp", source.str()) ||
      !write_file(out / "embedded_files_data.S", assembly.str())) {
    std::cerr << "embed_dist: cannot write into " << out << '\n';
    return 1;
  }
  return 0;
}
