// Any id, tag and id source, one a line, make an object or none, and an object reads through.
#include <algorithm>
#include <string>

#include "support/kmo.h"
#include "support/target.h"

FUZZ_TARGET(input, fuzz::library) {
    std::string parts[3];
    size_t at = 0;
    for (std::string& part : parts) {
        const size_t end = std::min(input.find('\n', at), input.size());
        if (at <= input.size()) part.assign(input.substr(at, end - at));
        at = end + 1;
    }
    mervo_kmo_handle kmo = nullptr;
    const char* tag = parts[1] == "-" ? nullptr : parts[1].c_str();
    if (mervo_manager_kmo_create_from_id(parts[0].c_str(), tag, parts[2].c_str(), &kmo) != 0) {
        FUZZ_CHECK(!kmo);
        return;
    }
    fuzz::read_through(kmo, 1);
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}
