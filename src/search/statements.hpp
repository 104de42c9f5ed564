// Running prepared statements of the index: binding a row of values, and
// keeping a statement prepared across the documents of one search.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "database/database.hpp"

namespace penwick::search {

using Done = std::expected<void, std::string>;

// Binds each value in turn (text or integer) to parameters 1, 2, ...
template <typename... Values>
[[nodiscard]] Done bind_all(database::Statement& statement, const Values&... values) {
  int index = 0;
  Done bound;
  auto bind = [&](const auto& value) {
    ++index;
    if (!bound) return;
    if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>) {
      bound = statement.bind_int64(index, static_cast<std::int64_t>(value));
    } else {
      bound = statement.bind_text(index, value);
    }
  };
  (bind(values), ...);
  return bound;
}

// Binds the values, runs the statement to its end and makes it ready for
// the next run.
template <typename... Values>
[[nodiscard]] Done run(database::Statement& statement, const Values&... values) {
  if (auto bound = bind_all(statement, values...); !bound) return bound;
  for (;;) {
    auto stepped = statement.step();
    if (!stepped) return std::unexpected(stepped.error());
    if (*stepped == database::Step::done) break;
  }
  return statement.reset();
}

// A statement prepared on first use and reset before every later use, so a
// search over thousands of documents prepares it once.
class CachedStatement {
 public:
  explicit CachedStatement(std::string_view sql) : sql_(sql) {}

  [[nodiscard]] std::expected<database::Statement*, std::string> get(database::Connection& connection) {
    if (!statement_) {
      auto prepared = connection.prepare(sql_);
      if (!prepared) return std::unexpected(prepared.error());
      statement_.emplace(std::move(*prepared));
    } else if (auto reset = statement_->reset(); !reset) {
      return std::unexpected(reset.error());
    }
    return &*statement_;
  }

  // Prepared on first use, bound and run to its end.
  template <typename... Values>
  [[nodiscard]] Done run(database::Connection& connection, const Values&... values) {
    auto statement = get(connection);
    if (!statement) return std::unexpected(statement.error());
    return search::run(**statement, values...);
  }

 private:
  std::string_view sql_;
  std::optional<database::Statement> statement_;
};

}  // namespace penwick::search
