/*
 * Builds two display strings by plain UTF-16 edits: a title from a path and an exception message
 * with its closing stop.
 */
#include "ApplicationText.h"

std::u16string TitleFromPath(std::u16string_view executablePath)
{
    // "/opt/My.App.EXE" is cut to "My.App.EXE", then "My.App", and ends as "My.app".
    std::u16string_view name = executablePath;
    if (const auto slash = name.find_last_of(u"/\\"); slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    // A leading dot starts a hidden file's name, not an extension.
    if (const auto dot = name.rfind(u'.'); dot != std::u16string_view::npos && dot > 0)
        name = name.substr(0, dot);
    std::u16string title(name);
    for (std::size_t i = 1; i < title.size(); ++i)
        if (title[i] >= u'A' && title[i] <= u'Z')
            title[i] = static_cast<char16_t>(title[i] - u'A' + u'a');
    return title;
}

std::u16string ExceptionText(std::u16string message)
{
    // Compares code units: "Why?" becomes "Why?.", while "Stop!" stays, as '!' sorts before '.'.
    if (!message.empty() && message.back() > u'.')
        message += u'.';
    return message;
}
