#pragma once
// The few ways the wizard and its small windows make their controls (each control named for
// tests and the settings, labels wrapping their plain text, skinned buttons of one height) and
// join their folder texts.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "controls/CandyButton.h"
#include "platform/qt/Desktop.h"

namespace wizardui {

// Lets pending events run `times` times.
using desktop::DoEvents;

// Labels show their text as it is: a file name such as "odd <b>.jpg" is never markup.
inline QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

inline QCheckBox* Check(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

inline QRadioButton* Option(QWidget* parent, const char* name, const QString& text) {
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(name);
    return o;
}

inline QLineEdit* Edit(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

inline QComboBox* Combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// A folder text ending in '/', as the wizard joins folders and file names.
inline QString WithSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

// A report-view list; each column starts as wide as its heading.
inline QTreeWidget* ReportList(QWidget* parent, const char* name, const QStringList& headers) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setRootIsDecorated(false);
    t->setHeaderLabels(headers);
    // The header's own sizing runs before the list has its font; the heading's text width
    // plus room for the sort mark and padding does not depend on that.
    for (int i = 0; i < headers.size(); ++i)
        t->header()->resizeSection(i, t->fontMetrics().horizontalAdvance(headers[i]) + 24);
    return t;
}

// A skinned push button 28 pixels high.
inline CandyButton* Button(QWidget* parent, const char* name, const QString& caption, int width = 90) {
    auto* b = new CandyButton(parent, name);
    b->setCaption(caption);
    b->setFixedSize(width, 28);
    return b;
}

}  // namespace wizardui
