#include "manager/handles/client.h"

#include "runtime/core/guards.h"

namespace sdkmgr::clients {

sdkmgr_client* create(mervo_client_shutdown_callback on_shutdown) {
    auto client = vorn::create<sdkmgr_client>();
    if (client) client->on_shutdown = on_shutdown;
    return client.take();
}

void hold(sdkmgr_client* client) {
    if (is_client(client)) client->memory.add();
}

void drop(sdkmgr_client* client) {
    if (is_client(client) && client->memory.drop()) vorn::destroy(client);
}

}  // namespace sdkmgr::clients
