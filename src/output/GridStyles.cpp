/*
 * Maps a style-toolbar key to the grid's alternating-row and row-divider settings through a small
 * table. A key outside the table changes nothing.
 */
#include "output/GridStyles.h"

#include "filelist/FileGrid.h"
#include "platform/MessageBox.h"

#include <QAction>

#include <exception>

void ApplyGridStyle(FileGrid &grid, const QString &key)
{
    struct Style
    {
        const char16_t *key;
        bool alternating;
        int divider;
    };
    // For example "co" turns alternating rows on and sets divider style 1.
    static const Style styles[] = {
        {u"no", false, 0}, {u"c", true, 0}, {u"sw", false, 1}, {u"co", true, 1}};
    for (const Style &s : styles) {
        if (key == s.key) {
            grid.SetAlternatingRowStyle(s.alternating);
            grid.SetRowDividerStyle(s.divider);
            return;
        }
    }
}

void Toolbar2_ButtonClick(FileGrid &grid, QAction *button)
{
    // The key is the clicked action's data. An exception from the grid becomes a message box
    // instead of leaving the click handler.
    try {
        if (button)
            ApplyGridStyle(grid, button->data().toString());
    } catch (const std::exception &e) {
        platform::MsgBox(QStringLiteral("frmLystrand.Toolbar2_ButtonClick : ") +
                         QString::fromUtf8(e.what()));
    }
}
