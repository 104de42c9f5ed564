// The one library operation a `mutate` call performs, as the interface sends
// it under the argument "op": an object tagged by its key "kind", or an array
// whose first element is the kind and whose other elements are the payload in
// declaration order. A Change is only ever read; it lives for one call.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/value.hpp"
#include "model/records.hpp"

namespace penwick::model {

struct Change {
  // One payload per kind, in the declaration order of the kinds; each
  // payload's members are in the order of its array form.

  // "welcome": the first-start letter, in English when `en`.
  struct Welcome {
    bool en = false;
    bool operator==(const Welcome&) const = default;
  };
  // "newPeer": a folder made beside the library folder and mounted.
  struct NewPeer {
    std::string name;
    bool operator==(const NewPeer&) const = default;
  };
  // "renamePeer".
  struct RenamePeer {
    std::string root;
    std::string name;
    bool operator==(const RenamePeer&) const = default;
  };
  // "newDocument": its default name in English when `en`.
  struct NewDocument {
    Item dir;
    bool en = false;
    bool operator==(const NewDocument&) const = default;
  };
  // "newFolder".
  struct NewFolder {
    Item dir;
    std::string name;
    bool operator==(const NewFolder&) const = default;
  };
  // "rename": the entry's new name within its folder.
  struct Rename {
    Item at;
    std::string name;
    bool operator==(const Rename&) const = default;
  };
  // "move": into the folder `to`, of this root or another, placed in front of
  // the entry named `before` (none: where a move without a sibling goes).
  struct Move {
    Item at;
    Item to;
    std::optional<std::string> before;
    bool operator==(const Move&) const = default;
  };
  // "trash".
  struct Trash {
    Item at;
    bool operator==(const Trash&) const = default;
  };
  // "restore": one trashed entry by its trash key.
  struct Restore {
    std::string root;
    std::string key;
    bool operator==(const Restore&) const = default;
  };
  // "purgeTrash": `revision` is the manifest's when the caller listed the trash.
  struct PurgeTrash {
    std::string root;
    std::vector<std::string> keys;
    std::string revision;
    bool operator==(const PurgeTrash&) const = default;
  };
  // "unmount".
  struct Unmount {
    std::string root;
    bool operator==(const Unmount&) const = default;
  };
  // "split": the manuscript `at`, as read at `revision`, into chapter files
  // under `dir`, one per part.
  struct Split {
    Item at;
    Item dir;
    std::string revision;
    std::vector<Part> parts;
    bool operator==(const Split&) const = default;
  };
  // "copyDraft": a new document holding `text`, its file name made from `name`.
  struct CopyDraft {
    Item dir;
    std::string text;
    std::string name;
    bool operator==(const CopyDraft&) const = default;
  };
  // "note": the root's ideas. `index` none appends `text`; otherwise the idea
  // at `index` becomes `text`, or is removed when `text` is none, provided it
  // still equals `expected` (none: not compared).
  struct Note {
    std::string root;
    std::optional<std::size_t> index;
    std::optional<std::string> text;
    std::optional<std::string> expected;
    bool operator==(const Note&) const = default;
  };
  // "tag": added to the entry, or removed when `remove`.
  struct Tag {
    Item at;
    std::string tag;
    bool remove = false;
    bool operator==(const Tag&) const = default;
  };

  using Payload = std::variant<Welcome, NewPeer, RenamePeer, NewDocument, NewFolder, Rename, Move, Trash, Restore,
                               PurgeTrash, Unmount, Split, CopyDraft, Note, Tag>;

  Payload payload;
  bool operator==(const Change&) const = default;
};

// Reads the argument "op" of one `mutate` call from its parsed arguments.
// Fails with "invalid args `op` for command `mutate`: " and the missing-key
// message or the first failure: the shape of "op", then its kind, then its
// payload.
[[nodiscard]] std::expected<Change, std::string> change_arg(const json::Value& arguments);

}  // namespace penwick::model
