package org.miravelle.host;

/** A host activity without any service method: every request of the game misses. */
public final class BareActivity {
    private BareActivity() {}
}
