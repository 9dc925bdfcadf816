#pragma once
// Small pieces the tool windows build their forms from.

class QBoxLayout;
class QPushButton;
class QWidget;

// A push button named `id` (tests find it by that name) added to the layout; it never becomes the
// dialog's default button, so Return in a field does not press it.
QPushButton* formButton(QWidget* parent, QBoxLayout* layout, const char* label, const char* id);
