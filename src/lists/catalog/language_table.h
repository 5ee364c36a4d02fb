// The language table: ISO 639-2 code, ISO 639-1 code, legacy number, service language id. Where rows share a key,
// the first row in this order is the one that counts. The stand-in service shares this table.
#pragma once

#include <iterator>

#include "lists/catalog/code_rows.h"

namespace vorn::lists::codes {

// The rows have to be scanned from the top. Legacy numbers do not ascend (srp with 66 stands
// between hrv with 16 and hbs with none), so a binary search cannot work, and moving a row can
// change an answer. The key "zh" stands in rows of zho, chi and yue and means zho with id 74499;
// the number "3" means sqi, not alb or als. Any column but the first may hold nullptr: azh has
// neither a two-letter code nor a number, and qtc has no service id. A search by such a column
// must test for nullptr before it compares text.
inline constexpr Language languages[] = {
    {"eng", "en", "1", "74506"},     {"afr", "af", "2", "74536"},        {"sqi", "sq", "3", "74619"},
    {"alb", "sq", "3", "74619"},     {"als", nullptr, "3", "74537"},     {"aae", nullptr, "3", "74537"},
    {"aat", nullptr, "3", "74537"},  {"aln", nullptr, "3", "74537"},     {"ara", "ar", "4", "74496"},
    {"aao", nullptr, "4", "74538"},  {"arz", nullptr, "4", "74539"},     {"afb", nullptr, "4", "74540"},
    {"acw", nullptr, "4", "74541"},  {"ayl", nullptr, "4", "74542"},     {"acm", nullptr, "4", "74543"},
    {"ary", nullptr, "4", "74544"},  {"ars", nullptr, "4", "74545"},     {"apc", nullptr, "4", "74546"},
    {"ayp", nullptr, "4", "74547"},  {"aec", nullptr, "4", "74548"},     {"ayn", nullptr, "4", "74549"},
    {"ajp", nullptr, "4", "74550"},  {"apd", nullptr, "4", "74551"},     {"aeb", nullptr, "4", "74552"},
    {"abh", nullptr, "4", "74553"},  {"abv", nullptr, "4", "74554"},     {"acq", nullptr, "4", "74555"},
    {"acx", nullptr, "4", "74556"},  {"acy", nullptr, "4", "74557"},     {"adf", nullptr, "4", "74558"},
    {"arb", nullptr, "4", "74559"},  {"arq", nullptr, "4", "74560"},     {"auz", nullptr, "4", "74561"},
    {"avl", nullptr, "4", "74562"},  {"ayh", nullptr, "4", "74563"},     {"bbz", nullptr, "4", "74564"},
    {"pga", nullptr, "4", "74565"},  {"shu", nullptr, "4", "74566"},     {"ssh", nullptr, "4", "74567"},
    {"hye", "hy", "5", "74568"},     {"arm", "hy", "5", "74568"},        {"ast", nullptr, "6", "74569"},
    {"aze", "az", "7", "74570"},     {"azb", nullptr, "7", "74571"},     {"azh", nullptr, nullptr, "74572"},
    {"eus", "eu", "8", "74573"},     {"baq", "eu", "8", "74573"},        {"ben", "bn", "9", "74574"},
    {"bos", "bs", "10", "74575"},    {"hrv", "hr", "16", "74576"},       {"srp", "sr", "66", "74577"},
    {"hbs", "sh", nullptr, "74578"}, {"bre", "br", "11", "74579"},       {"bul", "bg", "12", "74580"},
    {"zho", "zh", "13", "74499"},    {"zho", "zh", "55", "74499"},       {"chi", "zh", "55", "74499"},
    {"qtb", nullptr, "13", "74581"}, {"qtd", nullptr, "55", "74582"},    {"yue", "zh", "13", "74500"},
    {"cmn", nullptr, "55", "74583"}, {"gan", nullptr, "13", "74584"},    {"hak", nullptr, "13", "74585"},
    {"cjy", nullptr, "13", "74586"}, {"mnp", nullptr, "13", "74587"},    {"cdo", nullptr, "13", "74588"},
    {"nan", nullptr, "13", "74589"}, {"wuu", nullptr, "13", "74590"},    {"hsn", nullptr, "13", "74591"},
    {"cpx", nullptr, "13", "74592"}, {"czh", nullptr, "13", "74593"},    {"czo", nullptr, "13", "74594"},
    {"lzh", nullptr, "13", "74595"}, {"cat", "ca", "14", "74596"},       {"crp", nullptr, "15", "74597"},
    {"cpe", nullptr, "15", "74597"}, {"cpf", nullptr, "15", "74597"},    {"cpp", nullptr, "15", "74597"},
    {"ces", "cs", "17", "74598"},    {"cze", "cs", "17", "74598"},       {"dan", "da", "18", "74599"},
    {"nld", "nl", "19", "74600"},    {"dut", "nl", "19", "74600"},       {"dum", nullptr, "19", "74601"},
    {"qta", nullptr, "20", "74602"}, {"epo", "eo", "21", "74603"},       {"est", "et", "22", "74604"},
    {"por", "pt", "23", "74524"},    {"por", "pt", "61", "74524"},       {"per", "fa", "24", "74605"},
    {"fas", "fa", "24", "74605"},    {"peo", nullptr, "24", "74606"},    {"jpr", nullptr, nullptr, "74607"},
    {"fij", "fj", nullptr, "74703"}, {"hif", nullptr, nullptr, "74608"}, {"fin", "fi", "25", "74609"},
    {"fra", "fr", "26", "74508"},    {"fre", "fr", "26", "74508"},       {"frm", nullptr, "26", "74610"},
    {"fro", nullptr, "26", "74611"}, {"fry", "fy", "27", "74612"},       {"frr", nullptr, "27", "74613"},
    {"frs", nullptr, "27", "74614"}, {"gla", "gd", "28", "74615"},       {"glg", "gl", "29", "74616"},
    {"deu", "de", "30", "74617"},    {"ger", "de", "30", "74617"},       {"gsw", nullptr, "30", "74618"},
    {"gmh", nullptr, "30", "74620"}, {"goh", nullptr, "30", "74621"},    {"nds", nullptr, "30", "74622"},
    {"gre", "el", "31", "74623"},    {"ell", "el", "31", "74623"},       {"grc", nullptr, "31", "74624"},
    {"guj", "gu", "32", "74625"},    {"haw", nullptr, "33", "74626"},    {"heb", "he", "34", "74627"},
    {"hin", "hi", "35", "74628"},    {"qtc", nullptr, "36", nullptr},    {"hun", "hu", "37", "74629"},
    {"isl", "is", "38", "74630"},    {"ice", "is", "38", "74630"},       {"ido", "io", "39", "74631"},
    {"ind", "id", "40", "74632"},    {"ina", "ia", "41", "74633"},       {"gle", "ga", "42", "74634"},
    {"mga", nullptr, "42", "74635"}, {"sga", nullptr, "42", "74636"},    {"ita", "it", "43", "74637"},
    {"jpn", "ja", "44", "74516"},    {"jpx", nullptr, "44", "74638"},    {"jav", "jv", "45", "74639"},
    {"khm", "km", "46", "74640"},    {"tlh", nullptr, "47", "74641"},    {"kor", "ko", "48", "74642"},
    {"kur", "ku", "49", "74643"},    {"ckb", nullptr, "49", "74644"},    {"lao", "lo", "50", "74645"},
    {"lat", "la", "51", "74646"},    {"lav", "lv", "52", "74647"},       {"lit", "lt", "53", "74648"},
    {"msa", "ms", "54", "74649"},    {"may", "ms", "54", "74649"},       {"mah", "mh", "56", "74650"},
    {"nep", "ne", "57", "74651"},    {"nor", "no", "58", "74652"},       {"nob", "nb", "58", "74653"},
    {"nno", "nn", "58", "74654"},    {"oci", "oc", "59", "74655"},       {"pol", "pl", "60", "74656"},
    {"pan", "pa", "62", "74657"},    {"pnb", nullptr, "62", "74658"},    {"ron", "ro", "63", "74659"},
    {"rum", "ro", "63", "74659"},    {"rup", nullptr, "63", "74660"},    {"rus", "ru", "64", "74661"},
    {"san", "sa", "65", "74662"},    {"sot", "st", "67", "74663"},       {"slk", "sk", "68", "74664"},
    {"slo", "sk", "68", "74664"},    {"slv", "sl", "69", "74665"},       {"sin", "si", "70", "74666"},
    {"spa", "es", "71", "74529"},    {"swa", "sw", "72", "74667"},       {"swe", "sv", "73", "74668"},
    {"tgl", "tl", "74", "74669"},    {"tam", "ta", "75", "74670"},       {"tha", "th", "76", "74671"},
    {"tur", "tr", "77", "74672"},    {"ukr", "uk", "78", "74673"},       {"urd", "ur", "79", "74674"},
    {"uzb", "uz", "80", "74675"},    {"vie", "vi", "81", "74676"},       {"cym", "cy", "82", "74677"},
    {"wel", "cy", "82", "74677"},    {"xho", "xh", "83", "74678"},       {"yid", "yi", "84", "74679"},
    {"zul", "zu", "85", "74680"},    {"und", nullptr, "86", "74534"},    {"qte", nullptr, "86", "74534"},
};
// The count is of rows, not languages: zho and por have two rows each, so 180 rows hold 178
// different codes. A row that is added or lost stops the build until the number is changed too,
// but a swapped or mistyped row passes. When a language has two three-letter codes, neither kind
// always comes first: "de" meets deu before ger and "ro" meets ron before rum, yet "el" meets gre
// before ell and "fa" meets per before fas. Check the order of both rows before touching such a
// pair. Numbers are text, so "1" and "01" are different keys.
static_assert(std::size(languages) == 180);

// The languages in which lists exist, with their legacy numbers.
inline constexpr Pair legacy_languages[] = {
    {"eng", "1"},  {"ara", "4"},  {"ind", "40"}, {"bul", "12"}, {"dan", "18"}, {"dut", "19"}, {"qtb", "13"},
    {"qtd", "55"}, {"hrv", "16"}, {"cze", "17"}, {"per", "24"}, {"fre", "26"}, {"fin", "25"}, {"ger", "30"},
    {"gre", "31"}, {"hun", "37"}, {"ita", "43"}, {"jpn", "44"}, {"kor", "48"}, {"nor", "58"}, {"pol", "60"},
    {"por", "61"}, {"rum", "63"}, {"rus", "64"}, {"srp", "66"}, {"slo", "68"}, {"spa", "71"}, {"swe", "73"},
    {"tha", "76"}, {"tur", "77"}, {"vie", "81"},
};
// No code and no number occurs twice among these 31 pairs, so the table reads the same way in both
// directions; a new pair must keep that. Its answers differ from those of the large table. The
// number 13 gives qtb here but zho there, 55 gives qtd here but zho there, and 26 gives fre here
// but fra there. The code por has 61 here, while its first row in the large table has 23. Only one
// spelling of a language is present, so deu, fra and ces have no pair although ger, fre and cze
// do.
static_assert(std::size(legacy_languages) == 31);

}  // namespace vorn::lists::codes
