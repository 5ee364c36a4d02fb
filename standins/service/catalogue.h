// The stand-in's catalogue of made-up records, and the look-up answers it gives from them.
#pragma once

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "service.h"

namespace mervo::standin {

class Catalogue {
public:
    // Reads every XML file of the folder whose root element is "catalogue"; other files are left alone.
    explicit Catalogue(const std::string& folder);
    ~Catalogue();

    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The answer to a LOOKUP, SEARCH, LINK or EXTRA request, or false for a command the catalogue does not answer.
    // `earlier` holds the answers given so far in the same document, by IDENT, for chained requests.
    bool answer(const pugi::xml_node& request, const std::map<std::string, QueryAnswer>& earlier,
                QueryAnswer& out) const;

private:
    std::vector<std::unique_ptr<pugi::xml_document>> files_;
    // The record and answer elements of every file, in the order of the file names.
    std::vector<pugi::xml_node> records_;
    std::vector<pugi::xml_node> answers_;
};

}  // namespace mervo::standin
