// The manifest of a store: which lists it holds, in which languages and revisions, under which table names. It is
// stored packed as one record, and older stores rely on these field numbers and defaults byte for byte.
#pragma once

#include <cstdint>

#include "runtime/codec/protobuf/schema.h"

// One stored copy of a list in one language.
struct list_instance {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    const char* lang_id = nullptr;
    const char* init_data_storage_name = nullptr;
    const char* data_storage_name = nullptr;
    vorn::pb::Optional<uint32_t> write_count;  // the entry's counter when the copy was added: the newest is highest
    vorn::pb::Optional<uint32_t> revision;
};

// One list by its service name.
struct list_manifest {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    const char* name = nullptr;
    vorn::pb::Repeated<list_instance*> instances;
    vorn::pb::Optional<uint32_t> write_counter;  // commits of the list; 1 when absent
    vorn::pb::Optional<uint32_t> max_data_level;
};

struct lists_manifests {
    static const vorn_pb_message_descriptor descriptor;
    vorn_pb_message header{&descriptor};
    vorn::pb::Repeated<list_manifest*> manifests;
};

// Each refuses a message of another type with 0x90210001.
void lists_manifests_init(lists_manifests* message);
vorn_result lists_manifests_get_packed_size(const lists_manifests* message, uint64_t* size);
vorn_result lists_manifests_pack(const lists_manifests* message, void* buffer, uint64_t* written);
vorn_result lists_manifests_unpack(uint64_t size, const void* data, lists_manifests** message);
vorn_result lists_manifests_free_unpacked(lists_manifests* message);

namespace sdkmgr::lists_store {

// The counter of an entry, its default when absent.
uint32_t write_counter_of(const list_manifest& entry);

// The entry of that name (case-sensitive), or NULL.
list_manifest* entry_find(lists_manifests& manifest, const char* name);

// A new entry at the end, with its counter 1 marked present; NULL when memory runs out.
list_manifest* entry_add(lists_manifests& manifest, const char* name);

// Removes and frees the entry at `index`.
void entry_remove(lists_manifests& manifest, uint64_t index);

// The index of the newest instance of the language (NULL: of any language) among those that have a write count (the
// first of equal ones), or -1.
int64_t newest_instance(const list_manifest& entry, const char* language);

// A new instance at the end, owning copies of the texts; NULL when memory runs out.
list_instance* instance_add(list_manifest& entry, const char* language, const char* init_name, const char* data_name);

// Removes and frees the instance at `index`; later ones move down.
void instance_remove(list_manifest& entry, uint64_t index);

// The packed manifest in a new block.
vorn_result pack(const lists_manifests& manifest, vorn::Block<uint8_t>* bytes, uint64_t* size);

}  // namespace sdkmgr::lists_store
