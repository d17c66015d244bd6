// SPDX-License-Identifier: GPL-3.0-or-later
// CommandTable: what each command number does. A menu item, accelerator,
// button or check box arrives at command(id); the table hands the handler
// to `deliver` (the session's, which holds it back while a reading is in
// flight), runs it and then tells `after` which command it carried out.
// The composition fills the table with every module's commands.
#pragma once

#include <functional>
#include <map>

namespace velmor {

class CommandTable {
  public:
    using Job = std::function<void()>;
    // `deliver` runs a job now or once the reading in flight is finished.
    CommandTable(std::function<void(Job)> deliver, std::function<void(int id)> after);

    // The handler of `id` (an empty one: the command does nothing).
    void set(int id, Job handler);
    bool has(int id) const;
    // Carries out command `id` through `deliver`; an id without a handler
    // does nothing and is not reported to `after`.
    void command(int id);

  private:
    void dispatch(int id);

    std::function<void(Job)> deliver_;
    std::function<void(int id)> after_;
    std::map<int, Job> handlers_;
};

}  // namespace velmor
