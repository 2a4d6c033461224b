#pragma once

#include "viewer/ViewerWindows.h"

#include <QString>

namespace viewer {

// The viewer's program-wide values, owned by the program and handed to its windows, and the
// windows' ways to reach each other.
struct ViewerState {
    QString StartDatei;      // database path from the command line
    QString SpeicherPfad;    // storage folder, trailing '/'
    QString DatenbankOrdner; // folder of the open catalogue, trailing '/'
    QString SuchSql;
    QString SqlAnweisung;
    bool SqlAlsRecordSource = true;
    bool TabelleNichtSortieren = false;
    bool AusleihTabelleNichtSortieren = false;
    bool RepositionGesperrt = false;
    bool TippsVomMenue = false;
    bool FormularGeaendert = false;    // the template editor's changed flag outlives its window
    bool AnschreibenGeaendert = false; // likewise the reminder-letter editor's
    QString BuchISBN;
    QString BuchISBN13;
    QString BuchAutor;
    QString BuchTitel;

    ViewerWindows windows;
};

} // namespace viewer
