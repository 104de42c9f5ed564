/*
 * Reads the "op" argument of a `mutate` command into a Change, whose payload is one of fifteen
 * record types. A macro gives each payload a Record that lists its fields. kind_of settles which
 * alternative the op names, from the "kind" member of an object or the first element of an array.
 * A table of readers, indexed by that rank, then reads the payload's fields. ChangeCodec joins the
 * two in the shape read_argument expects, and change_arg is the entry point.
 */
#include "model/change.hpp"

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "json/command_arguments.hpp"
#include "json/record.hpp"

namespace penwick::model {

using namespace json;

// Each payload is a record whose messages name it "struct variant Change::<Name>";
// the macro keeps that name and the payload's type from drifting apart.
#define PENWICK_CHANGE_PAYLOAD(Name, ...)                                                              \
  const Record<Change::Name>& description(std::type_identity<Change::Name>) {                          \
    static constexpr Field<Change::Name> fields[] = {__VA_ARGS__};                                     \
    static constexpr Record<Change::Name> record{                                                      \
        .name = "Change::" #Name, .fields = fields, .kind = "struct variant "};                        \
    return record;                                                                                     \
  }

// Each use defines a description overload chosen by a std::type_identity tag, so read_payload
// finds a payload's Record from its type alone. The field list given here is what both the object
// form and the array form are read against.
PENWICK_CHANGE_PAYLOAD(Welcome,
                       field<&Change::Welcome::en, Bool>("en"))
PENWICK_CHANGE_PAYLOAD(NewPeer,
                       field<&Change::NewPeer::name, String>("name"))
PENWICK_CHANGE_PAYLOAD(RenamePeer,
                       field<&Change::RenamePeer::root, String>("root"),
                       field<&Change::RenamePeer::name, String>("name"))
PENWICK_CHANGE_PAYLOAD(NewDocument,
                       field<&Change::NewDocument::dir, RecordOf<Item>>("dir"),
                       field<&Change::NewDocument::en, Bool>("en"))
PENWICK_CHANGE_PAYLOAD(NewFolder,
                       field<&Change::NewFolder::dir, RecordOf<Item>>("dir"),
                       field<&Change::NewFolder::name, String>("name"))
PENWICK_CHANGE_PAYLOAD(Rename,
                       field<&Change::Rename::at, RecordOf<Item>>("at"),
                       field<&Change::Rename::name, String>("name"))
PENWICK_CHANGE_PAYLOAD(Move,
                       field<&Change::Move::at, RecordOf<Item>>("at"),
                       field<&Change::Move::to, RecordOf<Item>>("to"),
                       field<&Change::Move::before, Optional<String>>("before"))
PENWICK_CHANGE_PAYLOAD(Trash,
                       field<&Change::Trash::at, RecordOf<Item>>("at"))
PENWICK_CHANGE_PAYLOAD(Restore,
                       field<&Change::Restore::root, String>("root"),
                       field<&Change::Restore::key, String>("key"))
PENWICK_CHANGE_PAYLOAD(PurgeTrash,
                       field<&Change::PurgeTrash::root, String>("root"),
                       field<&Change::PurgeTrash::keys, ListOf<String>>("keys"),
                       field<&Change::PurgeTrash::revision, String>("revision"))
PENWICK_CHANGE_PAYLOAD(Unmount,
                       field<&Change::Unmount::root, String>("root"))
PENWICK_CHANGE_PAYLOAD(Split,
                       field<&Change::Split::at, RecordOf<Item>>("at"),
                       field<&Change::Split::dir, RecordOf<Item>>("dir"),
                       field<&Change::Split::revision, String>("revision"),
                       field<&Change::Split::parts, ListOf<RecordOf<Part>>>("parts"))
PENWICK_CHANGE_PAYLOAD(CopyDraft,
                       field<&Change::CopyDraft::dir, RecordOf<Item>>("dir"),
                       field<&Change::CopyDraft::text, String>("text"),
                       field<&Change::CopyDraft::name, String>("name"))
PENWICK_CHANGE_PAYLOAD(Note,
                       field<&Change::Note::root, String>("root"),
                       field<&Change::Note::index, Optional<Usize>>("index"),
                       field<&Change::Note::text, Optional<String>>("text"),
                       field<&Change::Note::expected, Optional<String>>("expected"))
PENWICK_CHANGE_PAYLOAD(Tag,
                       field<&Change::Tag::at, RecordOf<Item>>("at"),
                       field<&Change::Tag::tag, String>("tag"),
                       field<&Change::Tag::remove, Bool>("remove"))

#undef PENWICK_CHANGE_PAYLOAD

namespace {

// In the order of Change::Payload's alternatives; the unknown-kind message
// lists them in this order.
constexpr std::string_view kind_names[] = {
    "welcome", "newPeer",    "renamePeer", "newDocument", "newFolder", "rename", "move", "trash",
    "restore", "purgeTrash", "unmount",    "split",       "copyDraft", "note",   "tag",
};
// Adding a payload alternative without a name here, or a name without an alternative, fails to
// compile.
static_assert(std::size(kind_names) == std::variant_size_v<Change::Payload>);

// The payload is every member of the object but "kind", which names no field
// of any payload and is therefore skipped, or every element after the first.
template <typename P>
ReadResult<Change> read_payload(const Value& op) {
  // Overload resolution on the tag picks the description that the macro defined for P.
  const Record<P>& record = description(std::type_identity<P>{});
  P payload{};
  // In an array op the first element is the kind, so the payload fields are read from the second
  // element on. Objects are read by member name instead.
  const ReadStatus status =
      op.is(Kind::object)
          ? read_object_fields(record, payload, op, Source::change)
          : read_array_fields(record, payload, op.items().subspan(1), op, Source::change);
  // A field error is passed on unchanged, and no Change is built.
  if (!status) return std::unexpected(status.error());
  return Change{std::move(payload)};
}

using PayloadReader = ReadResult<Change> (*)(const Value& op);

// Expands to one read_payload instantiation per alternative, in variant order, so readers[rank]
// reads the alternative whose name sits at kind_names[rank].
template <std::size_t... rank>
constexpr std::array<PayloadReader, sizeof...(rank)> payload_readers(std::index_sequence<rank...>) {
  return {&read_payload<std::variant_alternative_t<rank, Change::Payload>>...};
}

// Built at compile time, covering every alternative of Change::Payload.
constexpr auto readers = payload_readers(std::make_index_sequence<std::variant_size_v<Change::Payload>>());

// The rank of the kind, settled before any payload value is looked at.
ReadResult<std::size_t> kind_of(const Value& op) {
  std::optional<Value> kind;
  if (op.is(Kind::object)) {
    kind = find_member(op, "kind");
  } else if (!op.items().empty()) {
    kind = op.items().front();
  }
  if (!kind) return std::unexpected(missing_field("kind", op.end_position()));
  // A kind that is not a string is a type error naming "variant identifier".
  if (!kind->is(Kind::string)) return std::unexpected(invalid_type(*kind, "variant identifier"));
  auto rank = rank_of_name(kind_names, {kind->string(), nullptr});
  // An unknown name's error is placed at the kind value's position.
  if (!rank) return std::unexpected(ReadError{std::move(rank.error()), kind->position()});
  return *rank;
}

// Every value inside a Change is read as Source::change, whatever the caller
// says: only the too-long message of an array form differs from an argument's.
struct ChangeCodec {
  using type = Change;
  // The Source argument is ignored, since read_payload always reads as Source::change.
  static ReadResult<Change> read(const Value& op, Source) {
    // Strings, numbers and other values that are neither objects nor arrays fail before any kind
    // is looked for.
    if (!op.is(Kind::object) && !op.is(Kind::array)) {
      return std::unexpected(invalid_type(op, "internally tagged enum Change"));
    }
    auto rank = kind_of(op);
    if (!rank) return std::unexpected(std::move(rank.error()));
    // The static_assert keeps kind_names and readers the same length, so a rank found among the
    // names indexes a reader.
    return readers[*rank](op);
  }
};

}  // namespace

// Reads argument "op" of command "mutate" through ChangeCodec. Any failure comes back as a string.
std::expected<Change, std::string> change_arg(const Value& arguments) {
  return read_argument<ChangeCodec>(arguments, "mutate", "op");
}

}  // namespace penwick::model
