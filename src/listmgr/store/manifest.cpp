#include "listmgr/store/manifest.h"

#include "runtime/core/memory.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "lists_local_storage_manifest_pb");

namespace pb = vorn::pb;

namespace {

constexpr uint32_t first_write_counter = 1;

constexpr pb::Fields instance_fields{
    VORN_PB_FIELD(list_instance, lang_id, 1, string),
    VORN_PB_FIELD(list_instance, init_data_storage_name, 2, string),
    VORN_PB_FIELD(list_instance, data_storage_name, 3, string),
    VORN_PB_FIELD(list_instance, write_count, 4, uint32),
    VORN_PB_FIELD(list_instance, revision, 5, uint32),
};
constexpr pb::Fields manifest_fields{
    VORN_PB_FIELD(list_manifest, name, 1, string),
    VORN_PB_FIELD(list_manifest, instances, 2, message),
    VORN_PB_FIELD(list_manifest, write_counter, 3, uint32).with_default(&first_write_counter),
    VORN_PB_FIELD(list_manifest, max_data_level, 4, uint32),
};
constexpr pb::Fields manifests_fields{
    VORN_PB_FIELD(lists_manifests, manifests, 1, message),
};

constexpr vorn_result wrong_message = vorn::failure(vorn::Package::protobuf, vorn::Message::invalid_argument);

vorn_result check(const lists_manifests* message) {
    if (!message || message->header.descriptor != &lists_manifests::descriptor) return VORN_REPORT(wrong_message);
    return vorn::ok;
}

// A record built by hand must be one that the runtime can free: every block from the library's heap.
template <class Record>
Record* make_record() {
    void* block = vorn_memory_alloc(sizeof(Record));
    return block ? new (block) Record{} : nullptr;
}

template <class T>
bool append(pb::Repeated<T*>& repeated, T* item) {
    void* grown = vorn_memory_realloc(repeated.items, (repeated.count + 1) * sizeof(T*));
    if (!grown) return false;
    repeated.items = static_cast<T**>(grown);
    repeated.items[repeated.count++] = item;
    return true;
}

template <class T>
T* take_out(pb::Repeated<T*>& repeated, uint64_t index) {
    T* item = repeated.items[index];
    for (uint64_t at = index + 1; at < repeated.count; ++at) repeated.items[at - 1] = repeated.items[at];
    --repeated.count;
    return item;
}

template <class Record>
void free_record(Record* record) {
    if (record) vorn_pb_message_free_unpacked(&record->header, nullptr);
}

}  // namespace

constinit const vorn_pb_message_descriptor list_instance::descriptor = instance_fields.describe();
constinit const vorn_pb_message_descriptor list_manifest::descriptor = manifest_fields.describe();
constinit const vorn_pb_message_descriptor lists_manifests::descriptor = manifests_fields.describe();

void lists_manifests_init(lists_manifests* message) {
    if (message) *message = {};
}

vorn_result lists_manifests_get_packed_size(const lists_manifests* message, uint64_t* size) {
    VORN_TRY(check(message));
    return vorn_pb_message_get_packed_size(&message->header, size);
}

vorn_result lists_manifests_pack(const lists_manifests* message, void* buffer, uint64_t* written) {
    VORN_TRY(check(message));
    return vorn_pb_message_pack(&message->header, buffer, written);
}

vorn_result lists_manifests_unpack(uint64_t size, const void* data, lists_manifests** message) {
    if (!message) return VORN_FAIL(invalid_argument);
    return pb::unpack(data, size, message);
}

vorn_result lists_manifests_free_unpacked(lists_manifests* message) {
    VORN_TRY(check(message));
    return vorn_pb_message_free_unpacked(&message->header, nullptr);
}

namespace sdkmgr::lists_store {

uint32_t write_counter_of(const list_manifest& entry) {
    return entry.write_counter.present ? entry.write_counter.value : first_write_counter;
}

list_manifest* entry_find(lists_manifests& manifest, const char* name) {
    for (list_manifest* entry : manifest.manifests) {
        if (entry && entry->name && name && vorn_string_compare(entry->name, name) == 0) return entry;
    }
    return nullptr;
}

list_manifest* entry_add(lists_manifests& manifest, const char* name) {
    list_manifest* entry = make_record<list_manifest>();
    if (!entry) return nullptr;
    entry->write_counter = first_write_counter;
    entry->name = vorn_string_dup(name);
    if (!entry->name || !append(manifest.manifests, entry)) {
        free_record(entry);
        return nullptr;
    }
    return entry;
}

void entry_remove(lists_manifests& manifest, uint64_t index) { free_record(take_out(manifest.manifests, index)); }

int64_t newest_instance(const list_manifest& entry, const char* language) {
    int64_t newest = -1;
    for (uint64_t index = 0; index < entry.instances.count; ++index) {
        const list_instance* instance = entry.instances.items[index];
        if (!instance || !instance->write_count.present || !instance->lang_id) continue;
        if (language && vorn_string_compare(instance->lang_id, language) != 0) continue;
        if (newest < 0 || instance->write_count.value > entry.instances.items[newest]->write_count.value) {
            newest = static_cast<int64_t>(index);
        }
    }
    return newest;
}

list_instance* instance_add(list_manifest& entry, const char* language, const char* init_name, const char* data_name) {
    list_instance* instance = make_record<list_instance>();
    if (!instance) return nullptr;
    const auto copy = [](const char* text, const char** into) {
        *into = text ? vorn_string_dup(text) : nullptr;
        return !text || *into;
    };
    if (!copy(language, &instance->lang_id) || !copy(init_name, &instance->init_data_storage_name) ||
        !copy(data_name, &instance->data_storage_name) || !append(entry.instances, instance)) {
        free_record(instance);
        return nullptr;
    }
    return instance;
}

void instance_remove(list_manifest& entry, uint64_t index) { free_record(take_out(entry.instances, index)); }

vorn_result pack(const lists_manifests& manifest, vorn::Block<uint8_t>* bytes, uint64_t* size) {
    uint64_t needed = 0;
    VORN_TRY(lists_manifests_get_packed_size(&manifest, &needed));
    auto buffer = vorn::allocate<uint8_t>(needed ? needed : 1);
    if (!buffer) return VORN_FAIL(out_of_memory);
    VORN_TRY(lists_manifests_pack(&manifest, buffer.get(), size));
    *bytes = std::move(buffer);
    return vorn::ok;
}

}  // namespace sdkmgr::lists_store
