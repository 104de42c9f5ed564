/*
 * Builds names from a prefix and `count` characters drawn uniformly from 62 letters and digits,
 * using one Mersenne Twister per thread that is seeded once from std::random_device.
 */
#include "platform/random_name.hpp"

#include <random>

namespace penwick::platform {

std::string random_name(std::string_view prefix, std::size_t count) {
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string name(prefix);
  for (std::size_t i = 0; i < count; ++i) name += alphabet[pick(generator)];
  return name;
}

}  // namespace penwick::platform
