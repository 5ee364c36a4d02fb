// _mervo_edb_installer_interface: one install run passed on to every registered local-database consumer.
#include "listmgr/install/install.h"
#include "manager/registry/registry.h"
#include "mervo/kmo.h"
#include "runtime/containers/vector.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "sdkmgr_edb_installer");

namespace {

using sdkmgr::install::ConsumerSlots;

// The registry's copy of one consumer's table, given back through its own slot 0.
struct Consumer {
    const ConsumerSlots* slots = nullptr;
    void* context = nullptr;

    Consumer() = default;
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;
    ~Consumer() {
        if (slots) slots->release(slots);
    }
};

// The consumer registered at `index`, or the registry's answer ("not found" past the last).
vorn_result consumer_at(uint32_t index, vorn::Owned<Consumer>& consumer) {
    void* copy = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_EDB_CONSUMER_INTERFACE, 0, index, &copy));
    consumer = vorn::create<Consumer>();
    if (!consumer) {
        static_cast<const ConsumerSlots*>(copy)->release(copy);
        return VORN_FAIL(out_of_memory);
    }
    consumer->slots = static_cast<const ConsumerSlots*>(copy);
    return vorn::ok;
}

void release_interface(const mervo_kmo_interface* table) { table->release(table); }

}  // namespace

struct mervo_edb_install_s {
    vorn::Guarded<const mervo_kmo_interface, release_interface> kmo;
    vorn::Vector<vorn::Owned<Consumer>> consumers;  // in the order of their registration
};

namespace {

vorn_result flags_get(uint32_t* flags) {
    if (!flags) return VORN_FAIL(invalid_argument);
    uint32_t all = 0;
    vorn::Owned<Consumer> consumer;
    for (uint32_t index = 0; consumer_at(index, consumer) == vorn::ok; ++index) {
        uint32_t word = 0;
        if (consumer->slots->capabilities && consumer->slots->capabilities(&word) == vorn::ok) all |= word;
        consumer.reset();
    }
    *flags = all;
    return vorn::ok;
}

vorn_result install_end(mervo_edb_install_handle install) {
    if (!install) return VORN_FAIL(invalid_argument);
    for (Consumer* consumer : install->consumers) {
        if (consumer->slots->end) consumer->slots->end(consumer->context);
    }
    vorn::destroy(install);
    return vorn::ok;
}

using Run = vorn::Guarded<mervo_edb_install_s, install_end>;

vorn_result install_begin(mervo_kmo_handle description, void* argument, mervo_edb_install_handle* out) {
    if (!out) return VORN_FAIL(invalid_argument);
    *out = nullptr;
    Run run(vorn::create<mervo_edb_install_s>().take());
    if (!run) return VORN_FAIL(out_of_memory);
    void* kmo = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_KMO_INTERFACE, 0, 0, &kmo));
    run->kmo.reset(static_cast<const mervo_kmo_interface*>(kmo));

    uint32_t index = 0;
    for (;; ++index) {
        vorn::Owned<Consumer> consumer;
        const vorn_result found = consumer_at(index, consumer);
        if (vorn_not_found(found)) break;
        VORN_TRY(found);
        // A consumer without a begin takes no part.
        if (!consumer->slots->begin) continue;
        VORN_TRY(consumer->slots->begin(description, argument, &consumer->context));
        // The vector takes the consumer only on success: one that it could not take ends its part here.
        if (const vorn_result added = run->consumers.add(std::move(consumer))) {
            if (consumer->slots->end) consumer->slots->end(consumer->context);  // NOLINT(bugprone-use-after-move)
            return VORN_REPORT(added);
        }
    }
    if (index == 0) return VORN_STATUS(not_found);
    for (Consumer* consumer : run->consumers) {
        for (const auto replace : {sdkmgr::install::lists_replace, sdkmgr::install::correlates_replace}) {
            const vorn_result replaced = replace(consumer->slots->begin, consumer->context);
            if (!vorn_not_found(replaced)) VORN_TRY(replaced);
        }
    }
    *out = run.take();
    return vorn::ok;
}

// Slots that every consumer of the run gets, whatever the others answer.
template <auto Slot, class... Arguments>
void broadcast(mervo_edb_install_handle install, Arguments... arguments) {
    for (Consumer* consumer : install->consumers) {
        if (const auto slot = consumer->slots->*Slot) slot(consumer->context, arguments...);
    }
}

// Every consumer is called; the first failure is the answer. A consumer answers "not found" for a name that it does
// not know, which is no failure of the install.
template <auto Slot, class... Arguments>
vorn_result install_each(mervo_edb_install_handle install, Arguments... arguments) {
    if (!install) return VORN_FAIL(invalid_argument);
    vorn_result first = vorn::ok;
    for (Consumer* consumer : install->consumers) {
        const auto slot = consumer->slots->*Slot;
        if (!slot) continue;
        const vorn_result result = slot(consumer->context, arguments...);
        if (first == vorn::ok && vorn_failed(result) && !vorn_not_found(result)) first = result;
    }
    return VORN_REPORT(first);
}

vorn_result notify(mervo_edb_install_handle install, void* a) {
    if (install) broadcast<&ConsumerSlots::notify>(install, a);
    return vorn::ok;
}

vorn_result pass(mervo_edb_install_handle install, void* a, void* b) {
    if (install) broadcast<&ConsumerSlots::pass>(install, a, b);
    return vorn::ok;
}

vorn_result data_install(mervo_edb_install_handle install, mervo_iostream_handle stream, const char* name,
                         void* argument, const char* language) {
    return install_each<&ConsumerSlots::data_install>(install, stream, name, argument, language);
}

vorn_result correlates_install(mervo_edb_install_handle install, mervo_iostream_handle first,
                               mervo_iostream_handle second, mervo_iostream_handle third, const char* name) {
    return install_each<&ConsumerSlots::correlates_install>(install, first, second, third, name);
}

constexpr mervo_edb_installer_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .installer_flags_get = flags_get,
    .install_begin = install_begin,
    .install_end = install_end,
    .install_notify = notify,
    .data_install = data_install,
    .correlates_install = correlates_install,
    .install_pass = pass,
};

}  // namespace

vorn_result _sdkmgr_edb_installer_register() { return sdkmgr::register_own(MERVO_EDB_INSTALLER_INTERFACE, table); }
