#pragma once

#include <QString>

namespace platform {

class SearchBar;

// Told of every change the user makes to a search bar's text.
class SearchBarDelegate
{
public:
    virtual ~SearchBarDelegate() = default;
    virtual void textDidChange(SearchBar *searchBar, const QString &text) = 0;
};

} // namespace platform
