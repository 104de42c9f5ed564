// The editor's read and save protocol. `read_document` answers the revision
// and the bytes exactly as stored and remembers them in the writer's ring;
// `save_document` applies the editor's edits to the remembered bytes and
// writes the result only if the file still has the revision the edits were
// made on ("CONFLICT" otherwise).
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/app.hpp"
#include "ipc/reply.hpp"
#include "json/value.hpp"
#include "model/records.hpp"

namespace penwick::ipc {

// The 64-character revision followed by the file's bytes.
[[nodiscard]] std::expected<std::string, std::string> read_document(Writer& writer, const model::Item& at);

// The revision of the bytes now on disk.
[[nodiscard]] std::expected<std::string, std::string> save_document(Writer& writer, const model::Item& at,
                                                                    std::string_view revision,
                                                                    const std::vector<model::Edit>& edits);

[[nodiscard]] Reply run_read_document(App& app, const json::Value& arguments);
[[nodiscard]] Reply run_save_document(App& app, const json::Value& arguments);

}  // namespace penwick::ipc
