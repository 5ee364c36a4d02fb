/* The keys and values of users, for applications. */
#ifndef MERVO_USER_KEYS_H
#define MERVO_USER_KEYS_H

/* Registration modes of mervo_manager_user_register. Any other mode makes a local-only user. */
#define mervo_userregmode_online "mervo_userregmode_online"
#define mervo_userregmode_localonly "mervo_userregmode_localonly"

/* User options: the keys of mervo_manager_user_option_get and _set. Values are texts. */
#define mervo_useroption_proxy_host "mervo_useroption_proxy_host"
#define mervo_useroption_proxy_username "mervo_useroption_proxy_username"
#define mervo_useroption_proxy_password "mervo_useroption_proxy_password"
#define mervo_useroption_network_timeout "mervo_useroption_network_timeout" /* milliseconds, "30000" */
#define mervo_useroption_network_interface "mervo_useroption_network_interface"
#define mervo_useroption_network_loadbalance "mervo_useroption_network_loadbalance" /* "0" or "1" */
#define mervo_useroption_location_id "mervo_useroption_location_id"
#define mervo_useroption_info_sdk "mervo_useroption_info_sdk"
#define mervo_useroption_info_product "mervo_useroption_info_product"
#define mervo_useroption_info_mfg "mervo_useroption_info_mfg"
#define mervo_useroption_info_os "mervo_useroption_info_os"
#define mervo_useroption_info_uid "mervo_useroption_info_uid"
/* Set only: turned into a device id of 16 hexadecimal digits, which is stored under mervo_useroption_info_uid. */
#define mervo_useroption_info_rawuid "mervo_useroption_info_rawuid"
#define mervo_useroption_lookup_mode "mervo_useroption_lookup_mode"
/* Seconds, as a decimal text. A value set on a user also lowers the process-wide default. */
#define mervo_useroption_cache_expiration "mervo_useroption_cache_expiration"
#define mervo_useropt_service_url "mervo_useropt_service_url"
#define mervo_useropt_cds_host "mervo_useropt_cds_host"
/* Read only: set by the diagnostics variables of the environment. */
#define mervo_useropt_skip_compression "mervo_useropt_skip_compression"
#define mervo_useropt_skip_encryption "mervo_useropt_skip_encryption"

/* Values of mervo_useroption_lookup_mode. All but the local mode need a user registered for online use. */
#define mervo_lookupmode_local "mervo_lookupmode_local"
#define mervo_lookupmode_online "mervo_lookupmode_online"
#define mervo_lookupmode_online_nocache "mervo_lookupmode_online_nocache"
#define mervo_lookupmode_online_norcache "mervo_lookupmode_online_norcache"
#define mervo_lookupmode_online_cacheonly "mervo_lookupmode_online_cacheonly"

#endif
