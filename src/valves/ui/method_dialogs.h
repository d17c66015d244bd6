// SPDX-License-Identifier: GPL-3.0-or-later
// The two small dialogs of the Methods menu: "METHOD_INSERT" asks for the
// name of the new method, "METHOD_DELETE" for the number of the method to
// delete. Both give the entered text (single-byte, at most 20 characters)
// after OK and nothing after Cancel.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace velmor {

class DialogRunner;

std::optional<std::string> askNewMethodName(DialogRunner& runner, QWidget* parent);
std::optional<std::string> askMethodNumberToDelete(DialogRunner& runner, QWidget* parent);

}  // namespace velmor
