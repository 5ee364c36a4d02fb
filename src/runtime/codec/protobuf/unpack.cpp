#include <algorithm>
#include <new>
#include <utility>

#include "runtime/codec/protobuf/layout.h"
#include "runtime/codec/protobuf/message.h"
#include "runtime/codec/protobuf/wire_reader.h"
#include "runtime/core/guards.h"

VORN_SOURCE(protobuf, "vorn_pb");

namespace vorn::pb {
namespace {

using Field = vorn_pb_field_descriptor;

constexpr vorn_pb_allocator library_heap{
    .allocate = [](void*, uint64_t size) { return vorn_memory_alloc(size); },
    .free = [](void*, void* block) { vorn_memory_free(block); },
};

// The caller's allocator, and all that gives blocks back to it.
class Heap {
public:
    explicit Heap(const vorn_pb_allocator* allocator) : allocator_(allocator ? *allocator : library_heap) {}

    void* allocate(uint64_t size) const { return allocator_.allocate(allocator_.context, size); }

    // With `zeros` 0 bytes behind it.
    uint8_t* copy(Bytes data, uint64_t zeros = 0) const {
        auto* block = static_cast<uint8_t*>(allocate(data.size() + zeros));
        if (block) std::fill_n(std::copy(data.begin(), data.end(), block), zeros, 0);
        return block;
    }

    void free(const void* block) const {
        if (block) allocator_.free(allocator_.context, const_cast<void*>(block));
    }

    void free_value(const Field& field, const void* value) const {
        if (field.type == Type::bytes) {
            const uint8_t* data = value_at<ByteString>(value).data;
            if (!field.default_value || data != value_at<ByteString>(field.default_value).data) free(data);
        } else if (is_pointer(field.type)) {
            void* pointer = value_at<void*>(value);
            if (!pointer || pointer == field.default_value) return;
            if (field.type == Type::string) return free(pointer);
            free_message(*static_cast<vorn_pb_message*>(pointer));
        }
    }

    // Without a sound descriptor nobody can tell what a record owns, so such a record is left alone.
    vorn_result free_message(vorn_pb_message& message) const {
        VORN_TRY(check(message.descriptor));
        for (const Field& field : std::exchange(message.descriptor, nullptr)->fields) {
            const auto [first, count] = values_of(message, field);
            for (uint64_t i = 0; i < count; ++i) free_value(field, first + i * size_of(field.type));
            if (field.label == Label::repeated) free(first);
        }
        for (const auto& field : std::span(message.unknown_fields, message.unknown_field_count)) free(field.bytes.data);
        free(message.unknown_fields);
        free(&message);
        return ok;
    }

private:
    const vorn_pb_allocator& allocator_;
};

// NULL for an unknown field.
const Field* find_field(std::span<const Field> fields, uint32_t id) {
    // Mostly the fields are numbered from 1 without gaps.
    if (id - 1 < fields.size() && fields[id - 1].id == id) return &fields[id - 1];
    const auto found = std::lower_bound(fields.begin(), fields.end(), id,
                                        [](const Field& field, uint32_t wanted) { return field.id < wanted; });
    return found != fields.end() && found->id == id ? &*found : nullptr;
}

uint32_t unzigzag(uint32_t value) { return value >> 1 ^ (0 - (value & 1)); }

// Of any wire type.
bool is_true(const WireField& wire) {
    return std::any_of(wire.bytes.begin(), wire.bytes.end(), [](uint8_t byte) { return byte & varint_payload; });
}

vorn_result unpack_message(const Heap& heap, const vorn_pb_message_descriptor* descriptor, Bytes data, uint32_t depth,
                           vorn_pb_message** message);

// Fills a zeroed record. It goes over the data twice, first to check and count, so that each array is allocated once,
// at its final size, and nothing else is. The record can be freed at every point.
class Filler {
public:
    Filler(const Heap& heap, vorn_pb_message& message, uint32_t depth)
        : heap_(heap), message_(message), fields_(message.descriptor->fields), depth_(depth) {}

    vorn_result fill(Bytes data) {
        set_defaults();
        VORN_TRY(for_each_field(data, [&](const WireField&, const Field* field) { return count(field); }));
        VORN_TRY(allocate_arrays());
        return for_each_field(data, [&](const WireField& wire, const Field* field) {
            return field ? set(*field, wire) : keep_unknown(wire);
        });
    }

private:
    vorn_result for_each_field(Bytes data, auto action) const {
        for (WireField wire; !data.empty();) {
            VORN_TRY(take_field(data, wire));
            VORN_TRY(action(wire, find_field(fields_, wire.id)));
        }
        return ok;
    }

    char* place_of(const Field& field) const { return member(message_, field.offset); }
    uint64_t count_of(const Field& field) const {
        return value_at<uint64_t>(member(message_, field.quantifier_offset));
    }
    void set_count(const Field& field, uint64_t count) {
        set_value_at(member(message_, field.quantifier_offset), count);
    }

    void set_defaults() {
        for (const Field& field : fields_) {
            if (!field.default_value || field.label == Label::repeated) continue;
            const void* value = is_pointer(field.type) ? &field.default_value : field.default_value;
            std::memcpy(place_of(field), value, size_of(field.type));
        }
    }

    vorn_result count(const Field* field) {
        if (!field) return ++unknown_count_ <= UINT32_MAX ? ok : VORN_FAIL(out_of_memory);
        if (field->label == Label::repeated) set_count(*field, count_of(*field) + 1);
        return ok;
    }

    vorn_result allocate_arrays() {
        for (const Field& field : fields_) {
            if (field.label != Label::repeated || count_of(field) == 0) continue;
            void* array = heap_.allocate(count_of(field) * size_of(field.type));
            if (!array) return VORN_FAIL(out_of_memory);
            set_value_at(place_of(field), array);
            set_count(field, 0);
        }
        if (unknown_count_ == 0) return ok;
        void* array = heap_.allocate(unknown_count_ * sizeof(vorn_pb_unknown_field));
        message_.unknown_fields = static_cast<vorn_pb_unknown_field*>(array);
        return array ? ok : VORN_FAIL(out_of_memory);
    }

    vorn_result keep_unknown(const WireField& wire) {
        const uint8_t* bytes = heap_.copy(wire.bytes);
        if (!bytes) return VORN_FAIL(out_of_memory);
        message_.unknown_fields[message_.unknown_field_count++] = {wire.id, wire.wire_type, {wire.bytes.size(), bytes}};
        return ok;
    }

    vorn_result set(const Field& field, const WireField& wire) {
        if (wire.wire_type != wire_type_of(field.type) && field.type != Type::boolean) {
            return VORN_FAIL(invalid_wire_type);
        }

        if (field.label == Label::repeated) {
            VORN_TRY(decode(field, wire, value_at<char*>(place_of(field)) + count_of(field) * size_of(field.type)));
            set_count(field, count_of(field) + 1);
            return ok;
        }

        heap_.free_value(field, place_of(field));
        std::memset(place_of(field), 0, size_of(field.type));
        if (field.quantifier_offset != 0) set_value_at(member(message_, field.quantifier_offset), true);
        return decode(field, wire, place_of(field));
    }

    // Writes nothing when it fails.
    vorn_result decode(const Field& field, const WireField& wire, void* value) const {
        switch (field.type) {
            case Type::sint32: set_value_at(value, unzigzag(wire.number)); break;
            case Type::boolean: set_value_at(value, is_true(wire)); break;
            case Type::string: {
                const uint8_t* text = heap_.copy(wire.payload, 1);
                if (!text) return VORN_FAIL(out_of_memory);
                set_value_at(value, text);
                break;
            }
            case Type::bytes: {
                const ByteString bytes{wire.payload.size(), wire.payload.empty() ? nullptr : heap_.copy(wire.payload)};
                if (bytes.length != 0 && !bytes.data) return VORN_FAIL(out_of_memory);
                set_value_at(value, bytes);
                break;
            }
            case Type::message: {
                vorn_pb_message* sub_message = nullptr;
                VORN_TRY(unpack_message(heap_, field.sub_descriptor, wire.payload, depth_ + 1, &sub_message));
                set_value_at(value, sub_message);
                break;
            }
            default: set_value_at(value, wire.number);
        }
        return ok;
    }

    const Heap& heap_;
    vorn_pb_message& message_;
    std::span<const Field> fields_;
    uint32_t depth_;
    uint64_t unknown_count_ = 0;
};

vorn_result unpack_message(const Heap& heap, const vorn_pb_message_descriptor* descriptor, Bytes data, uint32_t depth,
                           vorn_pb_message** message) {
    VORN_TRY(check(descriptor));
    if (depth > max_depth) return VORN_FAIL(parsing_error);

    void* block = heap.allocate(descriptor->message_size);
    if (!block) return VORN_FAIL(out_of_memory);
    auto* record = new (std::memset(block, 0, descriptor->message_size)) vorn_pb_message{descriptor};

    Finally undo([&] { heap.free_message(*record); });
    VORN_TRY(Filler(heap, *record, depth).fill(data));
    undo.cancel();
    *message = record;
    return ok;
}

}  // namespace
}  // namespace vorn::pb

vorn_result vorn_pb_message_unpack(const vorn_pb_message_descriptor* descriptor, const vorn_pb_allocator* allocator,
                                   uint64_t size, const void* data, vorn_pb_message** message) {
    vorn::set_if_wanted(message, nullptr);
    if (!message || (!data && size != 0)) return VORN_FAIL(invalid_argument);
    return vorn::pb::unpack_message(vorn::pb::Heap(allocator), descriptor, vorn::bytes_of(data, size), 1, message);
}

vorn_result vorn_pb_message_free_unpacked(vorn_pb_message* message, const vorn_pb_allocator* allocator) {
    if (!message) return VORN_FAIL(invalid_argument);
    return vorn::pb::Heap(allocator).free_message(*message);
}
