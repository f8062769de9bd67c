#pragma once

#include "ui/WebConnection.h"

#include <deque>
#include <functional>
#include <memory>

// Runs web requests off the message thread, one at a time, in the order they
// were given; each reply reaches its callback on the message thread, in that
// order. cancelAll() (and the destructor) ends the running request and drops
// the waiting ones: no callback of theirs runs afterwards.
class WebRequestQueue : private juce::Thread
{
public:
    using Done = std::function<void(WebReply&)>;

    explicit WebRequestQueue(const WebServer& server);
    ~WebRequestQueue() override;

    // Requests given later go to this server.
    void setServer(const WebServer& server);
    WebServer getServer() const;

    // A GET of the address, or a POST of formBody when post is true. The body
    // is capped at maxBytes.
    void get(const juce::String& address, juce::int64 maxBytes, Done done);
    void post(const juce::String& address, const juce::String& formBody, juce::int64 maxBytes, Done done);

    // Message thread or any other.
    void cancelAll();
    // True while a request runs, waits, or its reply is not yet delivered.
    bool isBusy() const;

private:
    struct Job
    {
        WebServer server;
        juce::String address, body;
        bool isPost = false;
        juce::int64 maxBytes = 0;
        Done done;
        int generation = 0;
    };
    struct Shared;

    void add(Job job);
    void run() override;

    std::shared_ptr<Shared> shared;
};
