package org.miravelle.host;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * The host activity as a phone would have it, on a desktop JVM: it loads the game library,
 * starts the game headless and offers every service method the game's bridge asks for. Each
 * service only records that it was asked, so a run ends with the list of requests.
 *
 * <pre>
 * java -cp CLASSES org.miravelle.host.AppActivity --lib LIBRARY [--host CLASS] [--out FILE]
 *      [--grown-ups-gate] ( --run ASSETS DATA SCRIPT SEED
 *      | [--repeat N] [--native-thread] --call OPERATION[=NUMBER] ... )
 * </pre>
 *
 * --run plays the replay script in the game and writes the requests, one a line. --call runs
 * single bridge operations (each N times, on a thread born in native code with
 * --native-thread) and writes, per operation, "operation TAB requests TAB log lines", with
 * several requests or lines separated by '|'. --host names the class (JNI path) that answers
 * for the activity, e.g. org/miravelle/host/BareActivity, which has no services.
 * --grown-ups-gate asks the game, at start, for its grown-ups' gate before rating, sharing and
 * more games, as a host that ships to a children's store does.
 */
public final class AppActivity {
    private static final List<String> requests = new ArrayList<>();
    /** The host's own sign-in state; the game never learns it. */
    static boolean signedIn = true;

    private AppActivity() {}

    private static synchronized void record(String request) {
        requests.add(request);
    }

    private static synchronized List<String> takeRequests() {
        List<String> taken = new ArrayList<>(requests);
        requests.clear();
        return taken;
    }

    // --- services the game asks for ------------------------------------------------------
    public static void hideAd() { record("hideAd"); }
    public static void showAd() { record("showAd"); }
    public static void showFullAd() { record("showFullAd"); }
    public static void Prealod_fullad() { record("Prealod_fullad"); }
    public static void shareApp() { record("shareApp"); }
    public static void rateUs() { record("rateUs"); }
    public static void moreGames() { record("moreGames"); }
    public static void game_desc() { record("game_desc"); }
    public static void playphone_showLederBoard() { record("playphone_showLederBoard"); }
    public static void playphone_submitscore() { record("playphone_submitscore"); }
    public static void extiDialog() { record("extiDialog"); }
    public static void showChartboost_FULLAD() { record("showChartboost_FULLAD"); }
    public static void showChartboost_MOREAPP() { record("showChartboost_MOREAPP"); }
    public static void showChartboost_VIDEOADD() { record("showChartboost_VIDEOADD"); }
    public static void Adcolony_V4V_Video() { record("Adcolony_V4V_Video"); }
    public static void APPNEXT_VIDEO_AD() { record("APPNEXT_VIDEO_AD"); }
    public static void AppLovin_FullAd() { record("AppLovin_FullAd"); }
    public static void viewBoard() { record("viewBoard"); }
    public static void displayVideoAds() { record("displayVideoAds"); }
    public static void showLeaderBoard() { record("showLeaderBoard"); }
    public static void shareTwitter() { record("shareTwitter"); }
    public static void shareFb() { record("shareFb"); }
    public static void isSignedIn() { record("isSignedIn"); }
    public static void gameServicesSignIn() { record("gameServicesSignIn"); signedIn = true; }
    public static void gameServicesSignOut() { record("gameServicesSignOut"); signedIn = false; }
    public static void Submit_Score(long score) { record("Submit_Score(J)=" + score); }
    public static void unlockAchievement() { record("unlockAchievement"); }
    public static void incrementAchievement() { record("incrementAchievement"); }
    public static void showAchievements() { record("showAchievements"); }
    public static void showLeaderboard() { record("showLeaderboard"); }

    // --- the native side -----------------------------------------------------------------
    /** Boots the game headless with `hostClass` answering for the activity and plays the
     *  script; false when the game could not start. */
    static native boolean nativeStart(String hostClass, String assetsDir, String dataDir,
                                      String scriptPath, long seed);

    /** The host's choice, made once at start before the game starts: rating, sharing and
     *  more games first open the game's grown-ups' gate. */
    static native void nativeUseGrownUpsGate(boolean on);

    /** Runs one bridge operation `repeat` times with `hostClass` answering for the activity,
     *  on this thread or on a thread born in native code; returns the log lines it wrote, one
     *  a line, or null for an unknown operation. */
    static native String nativeCall(String hostClass, String operation, int number, int repeat,
                                    boolean onNativeThread);

    public static void main(String[] args) throws IOException {
        String library = System.getProperty("miravelle.library");
        String hostClass = "org/miravelle/host/AppActivity";
        String out = null;
        String[] run = null;
        int repeat = 1;
        boolean onNativeThread = false;
        boolean grownUpsGate = false;
        List<String> calls = new ArrayList<>();
        for (int i = 0; i < args.length; ++i) {
            switch (args[i]) {
                case "--lib": library = args[++i]; break;
                case "--host": hostClass = args[++i]; break;
                case "--out": out = args[++i]; break;
                case "--repeat": repeat = Integer.parseInt(args[++i]); break;
                case "--native-thread": onNativeThread = true; break;
                case "--grown-ups-gate": grownUpsGate = true; break;
                case "--call": calls.add(args[++i]); break;
                case "--run":
                    run = new String[] {args[i + 1], args[i + 2], args[i + 3], args[i + 4]};
                    i += 4;
                    break;
                default:
                    System.err.println("unknown argument: " + args[i]);
                    System.exit(2);
            }
        }
        if (library == null) {
            System.err.println("no game library (--lib or -Dmiravelle.library)");
            System.exit(2);
        }
        System.load(Paths.get(library).toAbsolutePath().toString());
        if (grownUpsGate) nativeUseGrownUpsGate(true);

        List<String> lines = new ArrayList<>();
        int status = 0;
        if (run != null) {
            if (!nativeStart(hostClass, run[0], run[1], run[2], Long.parseLong(run[3]))) {
                System.err.println("the game did not start");
                status = 3;
            }
            lines.addAll(takeRequests());
        }
        for (String call : calls) {
            int eq = call.indexOf('=');
            String operation = eq < 0 ? call : call.substring(0, eq);
            int number = eq < 0 ? 0 : Integer.parseInt(call.substring(eq + 1));
            String log = nativeCall(hostClass, operation, number, repeat, onNativeThread);
            if (log == null) {
                System.err.println("unknown operation: " + operation);
                status = 2;
                continue;
            }
            lines.add(operation + "\t" + String.join("|", takeRequests()) + "\t"
                      + String.join("|", log.isEmpty() ? new String[0] : log.split("\n")));
        }

        if (out == null) {
            PrintStream stdout = new PrintStream(System.out, true, StandardCharsets.UTF_8);
            lines.forEach(stdout::println);
        } else {
            Files.write(Paths.get(out), lines, StandardCharsets.UTF_8);
        }
        System.exit(status);
    }
}
