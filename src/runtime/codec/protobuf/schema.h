// Messages as typed records. A member's type gives its field's label and sub-message, and a table that does not fit its
// record does not compile:
//
//   struct Set {
//       static const vorn_pb_message_descriptor descriptor;
//       vorn_pb_message header{&descriptor};
//       pb::Repeated<Pair*> pairs;
//       pb::Optional<uint32_t> item;
//       const char* name = nullptr;
//   };
//
//   constexpr pb::Fields set_fields{
//       VORN_PB_FIELD(Set, pairs, 1, message),
//       VORN_PB_FIELD(Set, item, 2, uint32),
//       VORN_PB_FIELD(Set, name, 3, string),
//   };
//   constinit const vorn_pb_message_descriptor Set::descriptor = set_fields.describe();
//
// A string (const char*) or a message (a pointer to its record) is optional, and absent when NULL. Any other value that
// stands without Optional or Repeated is required.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "runtime/codec/protobuf/message.h"
#include "runtime/core/bytes.h"
#include "runtime/core/guards.h"

#define VORN_PB_FIELD(Record, member, id, type) \
    vorn::pb::Field<Record, decltype(Record::member), id, vorn::pb::Type::type>(offsetof(Record, member))

namespace vorn::pb {

template <class T>
struct Optional {
    static_assert(!std::is_pointer_v<T>, "a string or a message is optional as it is");

    constexpr Optional() = default;
    constexpr Optional(T given) : value(given), present(true) {}

    T value{};
    bool present = false;
};

template <class T>
struct Repeated {
    T* begin() const { return items; }
    T* end() const { return items + count; }

    T* items = nullptr;
    uint64_t count = 0;
};

template <class T>
concept MessageRecord = std::is_standard_layout_v<T> && std::same_as<decltype(T::header), vorn_pb_message> &&
                        std::same_as<decltype(T::descriptor), const vorn_pb_message_descriptor> &&
                        (offsetof(T, header) == 0) &&
                        (alignof(T) <= block_alignment);

// What a member's type says about its field. Both wrappers begin with what the field's offset points to.
template <class Member>
struct Shape {
    using Value = Member;
    static constexpr Label label = std::is_pointer_v<Member> ? Label::optional : Label::required;
    static constexpr uint32_t quantifier = 0;
};

template <class T>
struct Shape<Optional<T>> {
    using Value = T;
    static constexpr Label label = Label::optional;
    static constexpr uint32_t quantifier = offsetof(Optional<T>, present);
};

template <class T>
struct Shape<Repeated<T>> {
    using Value = T;
    static constexpr Label label = Label::repeated;
    static constexpr uint32_t quantifier = offsetof(Repeated<T>, count);
};

template <class Value>
constexpr bool can_hold(Type type) {
    switch (type) {
        case Type::int32:
        case Type::sint32:
        case Type::sfixed32: return std::is_same_v<Value, int32_t>;
        case Type::uint32:
        case Type::fixed32: return std::is_same_v<Value, uint32_t>;
        case Type::boolean: return std::is_same_v<Value, bool>;
        case Type::enumeration: return std::is_enum_v<Value> && vorn::size_of<Value> == sizeof(uint32_t);
        case Type::string: return std::is_same_v<Value, const char*>;
        case Type::bytes: return std::is_same_v<Value, ByteString>;
        case Type::message: return std::is_pointer_v<Value> && MessageRecord<std::remove_pointer_t<Value>>;
    }
    return false;
}

// One row of a table, made by VORN_PB_FIELD.
template <MessageRecord Record, class Member, uint32_t id, Type type>
struct Field {
    using Value = typename Shape<Member>::Value;
    static_assert(can_hold<Value>(type), "the member's type does not fit the field's");
    static_assert(id >= 1 && id <= largest_field_id, "the wire format has no such field number");

    constexpr explicit Field(uint32_t offset)
        : row{.id = id, .label = Shape<Member>::label, .type = type, .offset = offset} {
        if (Shape<Member>::quantifier != 0) row.quantifier_offset = offset + Shape<Member>::quantifier;
        if constexpr (type == Type::message) row.sub_descriptor = &std::remove_pointer_t<Value>::descriptor;
    }

    // For a string or a message that is always written.
    constexpr Field required() const {
        static_assert(std::is_pointer_v<Member>);
        Field field = *this;
        field.row.label = Label::required;
        return field;
    }

    // What unpacking gives an absent field. It must last as long as the table.
    constexpr Field with_default(const std::remove_pointer_t<Value>* value) const {
        static_assert(Shape<Member>::label != Label::repeated);
        Field field = *this;
        field.row.default_value = value;
        return field;
    }

    vorn_pb_field_descriptor row;
};

template <MessageRecord Record, size_t count>
class Fields {
public:
    template <class... Members, uint32_t... ids, Type... types>
    constexpr explicit Fields(Field<Record, Members, ids, types>... fields) : rows_{fields.row...} {
        constexpr std::array numbers{ids...};
        static_assert(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal()) == numbers.end(),
                      "the field numbers must rise");
    }

    // The descriptor points into this table.
    constexpr vorn_pb_message_descriptor describe() const { return {.message_size = sizeof(Record), .fields = rows_}; }

private:
    vorn_pb_field_descriptor rows_[count];
};

template <class Record, class... Members, uint32_t... ids, Type... types>
Fields(Field<Record, Members, ids, types>...) -> Fields<Record, sizeof...(ids)>;

// vorn_pb_message_unpack for a record's own type.
template <MessageRecord Record>
vorn_result unpack(const void* data, uint64_t size, Record** record, const vorn_pb_allocator* allocator = nullptr) {
    vorn_pb_message* message = nullptr;
    const vorn_result result = vorn_pb_message_unpack(&Record::descriptor, allocator, size, data, &message);
    *record = reinterpret_cast<Record*>(message);
    return result;
}

struct FreeUnpacked {
    void operator()(MessageRecord auto* record) const { vorn_pb_message_free_unpacked(&record->header, nullptr); }
};

// Owns a record that was unpacked onto the library's heap.
template <class Record>
using Unpacked = Guard<Record, FreeUnpacked>;

}  // namespace vorn::pb
