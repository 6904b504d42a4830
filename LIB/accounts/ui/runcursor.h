// The wait cursor of one run of the accounts operations: on while the run works, off before
// each dialog and on every way out. A database error report (Utility::showDBError) takes one
// level of the application's override cursor away; lost() tells the run that its level went
// with it, so it never takes away a level of someone else's.
#ifndef RUNCURSOR_H
#define RUNCURSOR_H

class RunCursor
{
public:
    RunCursor() = default;
    ~RunCursor() { off(); }
    RunCursor(const RunCursor&) = delete;
    RunCursor& operator=(const RunCursor&) = delete;

    void on();
    void off();
    void lost() { m_on = false; }
    bool isOn() const { return m_on; }

private:
    bool m_on = false;
};

#endif
