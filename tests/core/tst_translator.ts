<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Reception</name>
    <message>
        <source>Next Customer</source>
        <translation>Reception next</translation>
    </message>
</context>
<context>
    <name>CnLib</name>
    <message>
        <source>Next Customer</source>
        <translation>Library next</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Library close</translation>
    </message>
</context>
<context>
    <name></name>
    <message>
        <source>Close</source>
        <translation>Plain close</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Plain open</translation>
    </message>
</context>
</TS>
