// Fixed-seed mutations of sound inputs for the readers' fuzz passes: the same
// seed gives the same mutants, so a crash found once is found again.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace penwick::testing {

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  // `input` with one to four random changes: a flipped bit, a byte or a
  // 32-bit field set to a telling value, a span erased or repeated, random
  // bytes inserted, or the end cut off.
  [[nodiscard]] std::string mutate(std::string_view input) {
    std::string bytes(input);
    const int changes = pick(1, 4);
    for (int i = 0; i < changes && !bytes.empty(); ++i) change(bytes);
    return bytes;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::size_t position(const std::string& bytes) {
    return std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random_);
  }

  void change(std::string& bytes) {
    static constexpr unsigned char telling_bytes[] = {0x00, 0xFF, 0x7F, 0x80, '<', '>', '&', '/', ';', '0', '9'};
    static constexpr std::uint32_t telling_fields[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0x0C000000, 0x0C000001, 0xFFFF};
    const std::size_t at = position(bytes);
    switch (pick(0, 6)) {
      case 0:
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(0, 7)));
        break;
      case 1:
        bytes[at] = static_cast<char>(telling_bytes[pick(0, std::size(telling_bytes) - 1)]);
        break;
      case 2: {
        const std::uint32_t field = telling_fields[pick(0, std::size(telling_fields) - 1)];
        for (int k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<char>(field >> (8 * k));
        break;
      }
      case 3:
        bytes.erase(at, static_cast<std::size_t>(pick(1, 64)));
        break;
      case 4:
        bytes.insert(at, bytes.substr(at, static_cast<std::size_t>(pick(1, 64))));
        break;
      case 5:
        for (int k = pick(1, 8); k > 0; --k) bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<char>(pick(0, 255)));
        break;
      default:
        bytes.resize(at);
        break;
    }
  }

  std::mt19937 random_;
};

}  // namespace penwick::testing
