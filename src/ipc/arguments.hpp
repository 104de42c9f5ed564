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

#include "model/codecs.hpp"
#include "model/command_arguments.hpp"
#include "model/json_value.hpp"
#include "model/record.hpp"
#include "model/records.hpp"

namespace penwick::ipc {

// Codecs of the arguments the commands share.
using ItemArgument = model::RecordOf<model::Item>;
using StringArgument = model::String;
using BoolArgument = model::Bool;
using IntegerArgument = model::Usize;

namespace detail {

template <typename... C, std::size_t... I>
std::expected<std::tuple<typename C::type...>, std::string> decode_in_order(
    const model::Value& arguments, std::string_view command, const std::array<std::string_view, sizeof...(C)>& keys,
    std::index_sequence<I...>) {
  std::tuple<std::optional<typename C::type>...> values;
  std::string error;
  const bool decoded = (... && [&] {
    auto value = model::read_argument<C>(arguments, command, keys[I]);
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
    const model::Value& arguments, std::string_view command, const std::array<std::string_view, sizeof...(C)>& keys) {
  return detail::decode_in_order<C...>(arguments, command, keys, std::index_sequence_for<C...>{});
}

}  // namespace penwick::ipc
