#pragma once
// A thread that runs one function. QThread::create goes through std::async,
// whose thread-local state makes the program link the dynamic loader by
// name: a plain run() does not.
#include <QThread>
#include <functional>

class TFilo : public QThread
{
public:
    explicit TFilo(std::function<void()> lavoro) : m_lavoro(std::move(lavoro)) {}

protected:
    void run() override { m_lavoro(); }

private:
    std::function<void()> m_lavoro;
};
