#pragma once

#include <QByteArray>

// The page's texts in the program's language, as one JSON object the script reads; made on the
// thread that owns the translator.
QByteArray PageTextsJson();
