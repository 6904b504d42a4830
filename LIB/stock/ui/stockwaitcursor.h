// The wait cursor of one stock operation: set while it queries, restored once before the
// preview shows. Utility::showDBError restores the override cursor itself when it reports an
// error; taken() tells the guard so, and it restores nothing more.
#ifndef STOCKWAITCURSOR_H
#define STOCKWAITCURSOR_H

class StockWaitCursor
{
public:
    StockWaitCursor(); // sets the cursor
    ~StockWaitCursor();
    StockWaitCursor(const StockWaitCursor&) = delete;
    StockWaitCursor& operator=(const StockWaitCursor&) = delete;
    void set();     // sets it again (after a preview)
    void restore(); // before a preview or a message
    void taken();   // showDBError restored it already

private:
    bool m_on = false;
};

#endif
