#pragma once

// "Save as...": the list written to a file and in a format the user picks.

#include "output/ListExport.h"

class QWidget;
struct ProgramState;

// The name filters of the dialog, in the order of ExportFormat.
QStringList SaveAsFilters();

// Asks for the file (starting in the listed folder, else in the documents
// folder) and the format, then writes the list there. `pages` is what a PDF
// shows; `statusText` the summary the outputs carry. A file that cannot be
// written is said, not passed over.
void SaveListAs(QWidget *parent, ProgramState &st, const PrintSource &pages,
                const QString &statusText);
