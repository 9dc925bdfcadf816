/*
 * Creates a named push button that is never auto-default, adds it to the layout and returns it for
 * connecting.
 */
#include "app/qt/form_widgets.h"

#include <QBoxLayout>
#include <QPushButton>

QPushButton* formButton(QWidget* parent, QBoxLayout* layout, const char* label, const char* id) {
    auto* b = new QPushButton(QString::fromUtf8(label), parent);
    b->setObjectName(id);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}
