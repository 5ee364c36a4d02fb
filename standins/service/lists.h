// The stand-in's shelf of lists and correlation lists, and its answers to list requests.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "service.h"

namespace mervo::standin {

class ListShelf {
public:
    // Reads every XML file of <folder>/lists whose root element is "lists". Lists above `highest_revision` are not
    // published yet and are left out.
    ListShelf(const std::string& folder, unsigned highest_revision);
    ~ListShelf();

    ListShelf(const ListShelf&) = delete;
    ListShelf& operator=(const ListShelf&) = delete;

    // The answer to a LIST request of a document whose FORMAT asks for `language` (empty: none), or false for another
    // command.
    bool answer(const pugi::xml_node& request, const std::string& language, QueryAnswer& out) const;

private:
    std::vector<std::unique_ptr<pugi::xml_document>> files_;
    std::vector<pugi::xml_node> lists_;
};

}  // namespace mervo::standin
