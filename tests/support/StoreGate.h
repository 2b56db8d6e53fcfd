#pragma once

#include "datastore/DataStore.h"

#include <QSemaphore>
#include <memory>

namespace vela::test {

// A slow store without timing: holds the store's worker with a piece of work that waits until the
// test opens the gate, so whatever the program hands to the store meanwhile waits behind it. The
// gate opens by itself when it goes (and the worker gives up after half a minute), so a failing
// test does not leave the worker stuck.
class StoreGate
{
public:
    explicit StoreGate(DataStore& store)
    {
        store.Ask(
            nullptr, [gate = m_gate](DataStore&) { gate->tryAcquire(1, 30000); },
            [](const DataStore::Answer<std::monostate>&) {});
    }
    ~StoreGate() { open(); }
    StoreGate(const StoreGate&) = delete;
    StoreGate& operator=(const StoreGate&) = delete;

    void open()
    {
        if (m_open)
            return;
        m_open = true;
        m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    bool m_open = false;
};

} // namespace vela::test
