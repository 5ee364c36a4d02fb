// What mervo_manager_user_option_set accepts: each key, exactly as written, and what is done with its value.
#pragma once

#include <string_view>

#include "manager/version.h"
#include "mervo/manager.h"

namespace sdkmgr::user_options {

enum class Handling {
    stored,
    device_id,         // its device id is stored under mervo_useroption_info_uid; the raw value is not kept
    lookup_mode,       // an online mode needs a user registered for online use
    cache_expiration,  // also lowers the default
};

struct Row {
    std::string_view key;
    Handling handling;
};

inline constexpr Row settable[] = {
    {mervo_useroption_proxy_host, Handling::stored},
    {mervo_useroption_proxy_username, Handling::stored},
    {mervo_useroption_proxy_password, Handling::stored},
    {mervo_useroption_network_timeout, Handling::stored},
    {mervo_useroption_network_interface, Handling::stored},
    {mervo_useroption_network_loadbalance, Handling::stored},
    {mervo_useroption_location_id, Handling::stored},
    {mervo_useroption_info_sdk, Handling::stored},
    {mervo_useroption_info_product, Handling::stored},
    {mervo_useroption_info_mfg, Handling::stored},
    {mervo_useroption_info_os, Handling::stored},
    {mervo_useroption_info_uid, Handling::stored},
    {mervo_useroption_info_rawuid, Handling::device_id},
    {mervo_useropt_service_url, Handling::stored},
    {mervo_useropt_cds_host, Handling::stored},
    {mervo_useroption_lookup_mode, Handling::lookup_mode},
    {mervo_useroption_cache_expiration, Handling::cache_expiration},
};

inline constexpr std::string_view online_lookup_modes[] = {
    mervo_lookupmode_online,
    mervo_lookupmode_online_nocache,
    mervo_lookupmode_online_norcache,
    mervo_lookupmode_online_cacheonly,
};

struct Default {
    const char* key;
    const char* value;
};

// The process-wide defaults, in this order.
inline constexpr Default defaults[] = {
    {mervo_useroption_network_timeout, "30000"},
    {mervo_useroption_network_loadbalance, "0"},
    {mervo_useroption_lookup_mode, mervo_lookupmode_online},
    {mervo_useroption_info_sdk, sdkmgr::version::sdk_info},
    {mervo_useroption_info_product, sdkmgr::version::product_info},
    {mervo_useroption_info_os, sdkmgr::version::platform},
};

}  // namespace sdkmgr::user_options
