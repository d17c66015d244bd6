// SPDX-License-Identifier: GPL-3.0-or-later
// StatusFields: the status fields of the main window by id (901..906,
// single-byte text) and the window's caption.
#pragma once

#include <QString>
#include <map>
#include <string>

class QLabel;
class QWidget;

namespace velmor {

class StatusFields {
  public:
    explicit StatusFields(QWidget& window) : window_(window) {}

    void add(int id, QLabel& field) { fields_[id] = &field; }
    // An id without a field: nothing is shown, its text is empty.
    void set(int id, const std::string& text);
    std::string text(int id) const;
    QLabel* field(int id) const;

    QString caption() const;
    void setCaption(const QString& caption);

  private:
    QWidget& window_;
    std::map<int, QLabel*> fields_;
};

}  // namespace velmor
