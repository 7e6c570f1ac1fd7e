// The command tables of a command target: the handlers its commands run and
// the updates that set their menu items and buttons, each by one id or by a
// range of ids. A command with a handler but no update is enabled.
#include "platform/window/wnd.h"

#include <utility>

CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::OnCommandEntry(UINT id, std::function<void()> handler) { commands_[id] = std::move(handler); }
void CCmdTarget::OnUpdateEntry(UINT id, std::function<void(CCmdUI*)> handler) { updates_[id] = std::move(handler); }
void CCmdTarget::OnCommandRangeEntry(UINT first, UINT last, std::function<void(UINT)> handler) {
    ranges_.push_back({first, last, std::move(handler), nullptr});
}
void CCmdTarget::OnUpdateRangeEntry(UINT first, UINT last, std::function<void(CCmdUI*)> handler) {
    ranges_.push_back({first, last, nullptr, std::move(handler)});
}

bool CCmdTarget::HasCommandHandler(UINT id) const {
    if (commands_.count(id)) return true;
    for (const Range& r : ranges_)
        if (r.run && id >= r.first && id <= r.last) return true;
    return false;
}

bool CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (ui) {
        if (auto it = updates_.find(id); it != updates_.end()) {
            it->second(ui);
            return true;
        }
        for (const Range& r : ranges_)
            if (r.update && id >= r.first && id <= r.last) {
                r.update(ui);
                return true;
            }
        if (HasCommandHandler(id)) {
            ui->Enable(true);
            return true;
        }
        return false;
    }
    if (auto it = commands_.find(id); it != commands_.end()) {
        auto handler = it->second;  // the handler may change the table
        handler();
        return true;
    }
    for (const Range& r : ranges_)
        if (r.run && id >= r.first && id <= r.last) {
            auto run = r.run;
            run(id);
            return true;
        }
    return false;
}
