<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>KeyDetailsDialog</name>
    <message numerus="yes">
        <source>and %n more certifications</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyList</name>
    <message numerus="yes">
        <source>%1 of %n keys shown</source>
        <translation>
            <numerusform>%1 of %n key shown</numerusform>
            <numerusform>%1 of %n keys shown</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n keys</source>
        <translation>
            <numerusform>%n key</numerusform>
            <numerusform>%n keys</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n ticked: %2</source>
        <translation>
            <numerusform>%1, %n ticked: %2</numerusform>
            <numerusform>%1, %n ticked: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n of them hidden by the search</source>
        <translation>
            <numerusform>%1, %n of them hidden by the search</numerusform>
            <numerusform>%1, %n of them hidden by the search</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ticked</source>
        <translation>
            <numerusform>%n ticked</numerusform>
            <numerusform>%n ticked</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>expires in %n days</source>
        <translation>
            <numerusform>expires in %n day</numerusform>
            <numerusform>expires in %n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Recipients</name>
    <message numerus="yes">
        <source>The search hides %n of these keys: %1.</source>
        <translation>
            <numerusform>The search hides %n of these keys: %1.</numerusform>
            <numerusform>The search hides %n of these keys: %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ZidIva</name>
    <message numerus="yes">
        <source>Deleted %n keys.</source>
        <translation>
            <numerusform>Deleted %n key.</numerusform>
            <numerusform>Deleted %n keys.</numerusform>
        </translation>
    </message>
</context>
</TS>
