// Decoding a command's named arguments in their fixed order: the first one
// that fails ends the command with its argument error, and the ones after it
// are not looked at.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "json/codecs.hpp"
#include "json/command_arguments.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "model/records.hpp"

namespace penwick::ipc {

// Codecs of the arguments the commands share.
using ItemArgument = json::RecordOf<model::Item>;
using StringArgument = json::String;
using BoolArgument = json::Bool;
using IntegerArgument = json::Usize;

namespace detail {

template <typename... C, std::size_t... I>
std::expected<std::tuple<typename C::type...>, std::string> decode_in_order(
    const json::Value& arguments, std::string_view command, const std::array<std::string_view, sizeof...(C)>& keys,
    std::index_sequence<I...>) {
  std::tuple<std::optional<typename C::type>...> values;
  std::string error;
  const bool decoded = (... && [&] {
    auto value = json::read_argument<C>(arguments, command, keys[I]);
    if (!value) {
      error = std::move(value.error());
      return false;
    }
    std::get<I>(values).emplace(std::move(*value));
    return true;
  }());
  if (!decoded) return std::unexpected(std::move(error));
  return std::tuple<typename C::type...>(std::move(*std::get<I>(values))...);
}

}  // namespace detail

// decode_arguments<ItemArgument, StringArgument>(arguments, "save_document", {"at", "revision"})
template <typename... C>
[[nodiscard]] std::expected<std::tuple<typename C::type...>, std::string> decode_arguments(
    const json::Value& arguments, std::string_view command, const std::array<std::string_view, sizeof...(C)>& keys) {
  return detail::decode_in_order<C...>(arguments, command, keys, std::index_sequence_for<C...>{});
}

}  // namespace penwick::ipc
