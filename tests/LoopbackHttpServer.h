#pragma once

#include <juce_core/juce_core.h>

#include <sys/socket.h>

#include <map>
#include <string>

// A small HTTP/1.1 server on 127.0.0.1 for the update tests: each path gets
// a scripted answer, every request is recorded, and an answer can misbehave
// (no length, cut short, stalled, sent slowly, redirected). One connection at
// a time; a stall lasts until the server goes or its time is up.
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Answer
    {
        int status = 200;
        std::string body; // a MemoryBlock would copy from null when empty
        juce::String contentType{"application/octet-stream"};
        juce::String location; // for a redirect
        bool announceLength = true;
        int cutAfter = -1;    // send only this many body bytes, then close
        int stallMs = 0;      // wait before answering at all
        int chunkBytes = 0;   // send slowly: this many bytes ...
        int chunkDelayMs = 0; // ... then wait this long
    };

    LoopbackHttpServer() : juce::Thread("Loopback HTTP")
    {
        if (listener.createListener(0, "127.0.0.1"))
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        release.signal();
        listener.close();
        stopThread(5000);
    }

    int getPort() const { return listener.getBoundPort(); }
    juce::String base() const { return "http://127.0.0.1:" + juce::String(getPort()); }

    void serve(const juce::String& path, const Answer& answer)
    {
        const juce::ScopedLock sl(lock);
        answers[path] = answer;
    }
    void serve(const juce::String& path, const juce::String& text, juce::String type = "text/xml")
    {
        Answer a;
        a.body = text.toStdString();
        a.contentType = std::move(type);
        serve(path, a);
    }
    void redirect(const juce::String& path, const juce::String& location, int status = 302)
    {
        Answer a;
        a.status = status;
        a.location = location;
        serve(path, a);
    }

    juce::StringArray requests() const
    {
        const juce::ScopedLock sl(lock);
        return requested;
    }
    void clearRequests()
    {
        const juce::ScopedLock sl(lock);
        requested.clear();
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr)
                break;
            handle(*client);
        }
    }

    void handle(juce::StreamingSocket& client)
    {
        juce::String head;
        char c = 0;
        while (! head.endsWith("\r\n\r\n") && head.length() < 8192)
        {
            if (client.waitUntilReady(true, 2000) != 1 || client.read(&c, 1, false) != 1)
                return;
            head += c;
        }
        const auto path = head.upToFirstOccurrenceOf("\r\n", false, false)
                              .fromFirstOccurrenceOf(" ", false, false)
                              .upToLastOccurrenceOf(" ", false, false);
        Answer a;
        bool known = false;
        {
            const juce::ScopedLock sl(lock);
            requested.add(path);
            if (auto it = answers.find(path); it != answers.end())
            {
                a = it->second;
                known = true;
            }
        }
        if (! known)
            a.status = 404;
        if (a.stallMs > 0 && release.wait(a.stallMs))
            return;

        juce::String reply;
        reply << "HTTP/1.1 " << a.status << (a.status == 200 ? " OK" : " Other") << "\r\n";
        reply << "Content-Type: " << a.contentType << "\r\n";
        if (a.location.isNotEmpty())
            reply << "Location: " << a.location << "\r\n";
        if (a.announceLength)
            reply << "Content-Length: " << (int) a.body.size() << "\r\n";
        reply << "Connection: close\r\n\r\n";
        if (! send(client, reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8()))
            return;
        const int total = a.cutAfter >= 0 ? juce::jmin(a.cutAfter, (int) a.body.size()) : (int) a.body.size();
        const char* body = a.body.data();
        for (int sent = 0; sent < total;)
        {
            const int n = a.chunkBytes > 0 ? juce::jmin(a.chunkBytes, total - sent) : total - sent;
            if (! send(client, body + sent, n))
                return;
            sent += n;
            if (a.chunkDelayMs > 0 && sent < total && release.wait(a.chunkDelayMs))
                return;
        }
    }

    // A client that went away must not end the test process with SIGPIPE.
    static bool send(juce::StreamingSocket& s, const char* data, int size)
    {
        for (int done = 0; done < size;)
        {
            const auto n = (int) ::send(s.getRawSocketHandle(), data + done, (size_t) (size - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    juce::StreamingSocket listener;
    juce::WaitableEvent release{true};
    juce::CriticalSection lock;
    std::map<juce::String, Answer> answers;
    juce::StringArray requested;
};
