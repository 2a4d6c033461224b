#pragma once

#include <QPixmap>

namespace catalogue {

// The 32 × 32 pictures of the button bar and the toolbar, each showing its command.
enum class CommandPicture {
    Refresh,     // two arrows in a circle
    Columns,     // a table whose columns are being widened
    Search,      // a magnifier
    MultiSearch, // a magnifier over a list of terms
    WebLink,     // a globe with a link
    Help,        // a question mark
    Program,     // a book, the program's own sign
    Translate,   // "A" turning into "Ä" (one language into another)
    Write,       // a pencil writing a line
    Exit,        // a door with an arrow out
    Scan,        // a scanner with its light
    New,         // a sheet with a star
    Save,        // a disk
    Lending,     // a book handed over
    Sql,         // a database barrel
    Backup,      // a barrel with a circular arrow
    Open,        // a folder
    Remove,      // a red cross
    Play,        // a triangle
    Stop,        // a square
};

QPixmap commandPicture(CommandPicture kind);

} // namespace catalogue
