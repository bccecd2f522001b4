package org.miravelle.launcher;

import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * Starts the host activity from its own class loader, as a phone does: the activity's classes
 * are then invisible to threads born in native code, whose lookups see only the system loader.
 *
 * <pre>java -cp LAUNCHER org.miravelle.launcher.AppLauncher CLASSES ACTIVITY-ARGUMENTS...</pre>
 */
public final class AppLauncher {
    private AppLauncher() {}

    public static void main(String[] args) throws Exception {
        URL classes = Paths.get(args[0]).toUri().toURL();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {classes})) {
            Class<?> activity = Class.forName("org.miravelle.host.AppActivity", true, loader);
            String[] rest = Arrays.copyOfRange(args, 1, args.length);
            try {
                activity.getMethod("main", String[].class).invoke(null, (Object) rest);
            } catch (InvocationTargetException e) {
                throw (Exception) e.getCause();
            }
        }
    }
}
