// Opens a graph file in the Walrus visualiser, in this process, through its
// own menus as a user would, and saves what it drew: File -> Open (the file
// chooser handed the path), the colour menus on RGB with a colour
// attribute, Node Label, Rendering -> Start; then it waits until Walrus's
// render loop is idle with something drawn, and saves the canvas (or the
// whole window) as a PNG.
//
//   java -cp WALRUS_CLASSPATH:DIR WalrusDriver GRAPH OUT.png LOG [OPTION...]
//     --rgb ATTR     Color Scheme -> Node Color, Tree Link Color and Nontree
//                    Link Color -> RGB, each with Color Attribute -> ATTR
//     --label ATTR   Node Label -> ATTR (may be given several times)
//     --no-axes      Rendering -> Coordinate Axes off
//     --zoom N       Display -> Zoom In N times
//     --colors FILE  the colours (0xRRGGBB in decimal, one a line) to look for
//     --pick         middle-click drawn nodes until the status bar shows a
//                    node's attributes other than the root's
//     --window       save the whole window rather than the canvas
//     --trees NODE   after the first drawing, choose every item of the
//                    Spanning Tree menu in turn, Rendering -> Update, and
//                    tell where Walrus's layout puts the file's node NODE
//     --select-links ATTR
//                    Color Scheme -> Tree Link Color and Nontree Link
//                    Color -> Selection Attribute -> ATTR, Rendering ->
//                    Update (before --select)
//     --select ATTR  middle-click every node that a click can reach on its
//                    own; then Color Scheme -> Node Color -> Selection
//                    Attribute -> ATTR, Rendering -> Update, and the same
//                    clicks again
//
// Walrus's own output, and any exception, goes to LOG. The report goes to
// standard output: "pixels DRAWN MATCHED SEEN COLOURS" (pixels brighter than
// the background; those that are one of the --colors, shaded; how many of
// those colours occur; their number), "label NAME" for each entry of the
// Node Label menu, with --pick "picked TEXT" (the status bar), with --select
// "before X Y TEXT" and "after X Y TEXT" for each pixel clicked (the status
// bar, emptied before each click), with --select-links "link SOURCE
// DESTINATION shown|hidden" for each link (the file's node ids, and whether
// the selection leaves the link visible; a link of a hidden node is not
// drawn either way), and with --trees, per tree "tree NAME depth D at X Y Z"
// (the node's depth in Walrus's tree, its parents followed up to the root,
// and its layout coordinates). Exit status 0 when every step was done; 1
// with the reason, also when the whole run takes longer than DEADLINE_MS
// (then with the step it was at).
import java.awt.AWTEvent;
import java.awt.Component;
import java.awt.Container;
import java.awt.Frame;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.Window;
import java.awt.event.InputEvent;
import java.awt.event.MouseEvent;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import javax.imageio.ImageIO;
import javax.swing.JFileChooser;
import javax.swing.JFrame;
import javax.swing.JMenu;
import javax.swing.JMenuItem;
import javax.swing.JOptionPane;
import javax.swing.JTextField;
import javax.swing.MenuElement;
import javax.swing.SwingUtilities;
import javax.vecmath.Point2d;

public final class WalrusDriver {
  private static final long TIMEOUT_MS = 120_000; // for each thing awaited
  private static final long DEADLINE_MS = 200_000; // for the whole run
  private static final int BACKGROUND = 24; // brightest channel of a background pixel

  private static PrintStream report;
  private static final StringBuilder log = new StringBuilder();
  private static H3Main walrus;

  private static String rgb, colors, select, selectLinks;
  private static final List<String> labels = new ArrayList<>();
  private static volatile String step = "starting Walrus";
  private static final AtomicInteger releases = new AtomicInteger(); // mouse buttons released
  private static boolean axes = true, pick, window;
  private static int zoom;
  private static int treesNode = -1;

  public static void main(String[] args) throws Exception {
    report = System.out;
    if (args.length < 3) fail("usage: WalrusDriver GRAPH OUT.png LOG [OPTION...]");
    for (int i = 3; i < args.length; i++) {
      switch (args[i]) {
        case "--rgb": rgb = args[++i]; break;
        case "--label": labels.add(args[++i]); break;
        case "--select": select = args[++i]; break;
        case "--select-links": selectLinks = args[++i]; break;
        case "--no-axes": axes = false; break;
        case "--zoom": zoom = Integer.parseInt(args[++i]); break;
        case "--colors": colors = args[++i]; break;
        case "--pick": pick = true; break;
        case "--window": window = true; break;
        case "--trees": treesNode = Integer.parseInt(args[++i]); break;
        default: fail("unknown option " + args[i]);
      }
    }
    // Walrus prints its progress on standard output: into LOG, and into
    // memory, where the waits below look for its lines.
    PrintStream tee = new PrintStream(new LogStream(new FileOutputStream(args[2])), true);
    System.setOut(tee);
    System.setErr(tee);
    Thread.setDefaultUncaughtExceptionHandler((t, e) -> {
      tee.println("Exception in thread \"" + t.getName() + "\" " + e);
      e.printStackTrace(tee);
    });
    watchdog(tee);
    try {
      run(new File(args[0]).getAbsoluteFile(), new File(args[1]));
    } catch (Exception e) {
      Throwable cause = e instanceof InvocationTargetException ? e.getCause() : e;
      cause.printStackTrace(tee);
      fail(cause.toString());
    }
    System.exit(0);
  }

  // A thread that ends the run once it has taken DEADLINE_MS, whatever it
  // waits for (a wait on the event thread while a dialog holds it has no
  // timeout of its own), with the step it was at; the stacks of every thread
  // go to the log.
  private static void watchdog(PrintStream log) {
    Thread t = new Thread(() -> {
      try {
        Thread.sleep(DEADLINE_MS);
      } catch (InterruptedException e) {
        return;
      }
      // The driver's own thread and the event thread last, where the end of
      // the log shows them.
      log.println("The driver's deadline passed; its threads:");
      List<Map.Entry<Thread, StackTraceElement[]>> threads =
          new ArrayList<>(Thread.getAllStackTraces().entrySet());
      threads.sort(
          Comparator.comparing(e -> e.getKey().getName().matches("main|AWT-EventQueue.*")));
      for (Map.Entry<Thread, StackTraceElement[]> e : threads) {
        log.println(e.getKey());
        for (StackTraceElement frame : e.getValue()) log.println("\tat " + frame);
      }
      fail("no end within " + DEADLINE_MS / 1000 + " s, " + step);
    }, "driver deadline");
    t.setDaemon(true);
    t.start();
  }

  private static void run(File graph, File png) throws Exception {
    walrus = new H3Main(); // what H3Main.main does
    JFrame frame = waitFor("the Walrus window", WalrusDriver::walrusFrame);

    step = "opening the file";
    // File -> Open shows a modal file chooser, which is handed the path and
    // approved as its Open button would.
    clickLater(item(frame, "File", "Open"));
    JFileChooser chooser = waitFor("the Open dialog", WalrusDriver::fileChooser);
    SwingUtilities.invokeAndWait(() -> {
      chooser.setSelectedFile(graph);
      chooser.approveSelection();
    });
    waitForLog("Finished handleOpenFileRequest()");
    if (!item(frame, "Rendering", "Start").isEnabled()) fail("Walrus did not load the file");

    step = "choosing colours and labels";
    if (rgb != null) {
      for (String menu : new String[] {"Node Color", "Tree Link Color", "Nontree Link Color"}) {
        click(item(frame, "Color Scheme", menu, "RGB"));
        JMenuItem attribute = item(frame, "Color Scheme", menu, "Color Attribute", rgb);
        click(attribute);
        if (!attribute.isSelected()) fail(menu + " -> Color Attribute -> " + rgb + " is off");
      }
    }
    for (String name : menuEntries(item(frame, "Node Label"))) report.println("label " + name);
    for (String label : labels) {
      JMenuItem attribute = item(frame, "Node Label", label);
      click(attribute);
      if (!attribute.isSelected()) fail("Node Label -> " + label + " is off");
    }
    if (!axes) click(item(frame, "Rendering", "Coordinate Axes"));
    step = "drawing the graph";
    clickLater(item(frame, "Rendering", "Start"));
    waitForLog("Rendering started.");

    Component canvas = waitFor("the canvas", () -> find(frame, "H3Canvas3D"));
    Robot robot = new Robot();
    Toolkit.getDefaultToolkit().addAWTEventListener(e -> {
      if (e.getID() == MouseEvent.MOUSE_RELEASED) releases.incrementAndGet();
    }, AWTEvent.MOUSE_EVENT_MASK);
    BufferedImage shot = waitForDrawing(robot, canvas);
    for (int i = 0; i < zoom; i++) {
      click(item(frame, "Display", "Zoom In"));
      shot = waitForDrawing(robot, canvas);
    }
    step = "picking nodes";
    if (pick) pickNode(robot, frame, canvas, shot);
    report.println("pixels " + pixelReport(shot));
    ImageIO.write(window ? capture(robot, frame) : shot, "png", png);
    // The links first: a non-tree link of a node that the node selection
    // hides is hidden too.
    if (selectLinks != null) reportLinkSelection(robot, frame, canvas);
    if (select != null) reportSelection(robot, frame, canvas);
    step = "choosing spanning trees";
    if (treesNode >= 0) reportTrees(robot, frame, canvas);
  }

  // Middle-clicks the pixel of every node that a click there picks, then
  // selects the nodes by the attribute select and clicks the same pixels
  // again (the layout and the view stay as they were: the spanning tree is
  // the same).
  private static void reportSelection(Robot robot, JFrame frame, Component canvas)
      throws Exception {
    step = "finding the nodes' pixels";
    List<Point> spots = nodePixels(canvas);
    step = "picking nodes before the selection";
    List<String> before = pickAll(robot, frame, canvas, spots);
    step = "selecting nodes by " + select;
    selectBy(robot, frame, canvas, select, "Node Color");
    step = "picking nodes after the selection";
    List<String> after = pickAll(robot, frame, canvas, spots);
    for (int i = 0; i < spots.size(); i++) {
      String at = spots.get(i).x + " " + spots.get(i).y;
      report.println("before " + at + " " + before.get(i));
      report.println("after " + at + " " + after.get(i));
    }
  }

  // Selects the links by the attribute selectLinks, tree links and
  // non-tree links, and reports which of them the selection leaves visible.
  private static void reportLinkSelection(Robot robot, JFrame frame, Component canvas)
      throws Exception {
    step = "selecting links by " + selectLinks;
    selectBy(robot, frame, canvas, selectLinks, "Tree Link Color", "Nontree Link Color");
    H3Graph graph = (H3Graph) field(walrus, "m_graph");
    for (int i = 0; i < graph.getTotalNumLinks(); i++) {
      report.println("link " + graph.getNodeID(graph.getLinkSource(i)) + " "
          + graph.getNodeID(graph.getLinkDestination(i)) + " "
          + (graph.checkLinkVisible(i) ? "shown" : "hidden"));
    }
  }

  // Color Scheme -> each of menus -> Selection Attribute -> name, then
  // Rendering -> Update, and the drawing that follows.
  private static void selectBy(
      Robot robot, JFrame frame, Component canvas, String name, String... menus) throws Exception {
    for (String menu : menus) {
      JMenuItem attribute = item(frame, "Color Scheme", menu, "Selection Attribute", name);
      click(attribute);
      if (!attribute.isSelected()) fail(menu + " -> Selection Attribute -> " + name + " is off");
    }
    clickLater(item(frame, "Rendering", "Update"));
    SwingUtilities.invokeAndWait(() -> {}); // the Update has run, or opened a dialog
    waitForDrawing(robot, canvas);
  }

  // The pixel of each node that a middle click picks, found by asking
  // Walrus's picker (what a middle click calls) about every pixel of a
  // grid finer than its pick radius (10 pixels): each node it names there
  // at the pixel it puts the node at, where that pixel picks the node
  // itself (not a node nearer the eye that covers it).
  private static List<Point> nodePixels(Component canvas) throws Exception {
    H3RenderLoop loop = (H3RenderLoop) field(walrus, "m_renderLoop");
    Rectangle size = new Rectangle();
    SwingUtilities.invokeAndWait(() -> size.setSize(canvas.getSize()));
    List<Integer> tried = new ArrayList<>();
    List<Point> pixels = new ArrayList<>();
    Point2d center = new Point2d();
    for (int y = 0; y < size.height; y += 8) {
      for (int x = 0; x < size.width; x += 8) {
        int node = loop.pickNode(x, y, center);
        if (node < 0 || tried.contains(node)) continue;
        tried.add(node);
        Point at = new Point((int) Math.round(center.x), (int) Math.round(center.y));
        if (size.contains(at) && loop.pickNode(at.x, at.y, center) == node) pixels.add(at);
      }
    }
    if (pixels.isEmpty()) fail("no node can be picked");
    return pixels;
  }

  // What the status bar shows after a middle click at each pixel, emptied
  // before each.
  private static List<String> pickAll(
      Robot robot, JFrame frame, Component canvas, List<Point> pixels) throws Exception {
    JTextField status = waitFor("the status bar", () -> (JTextField) find(frame, "JTextField"));
    List<String> texts = new ArrayList<>();
    for (Point at : pixels) {
      SwingUtilities.invokeAndWait(() -> status.setText(""));
      press(robot, canvas, at, InputEvent.BUTTON2_DOWN_MASK);
      AtomicReference<String> now = new AtomicReference<>();
      SwingUtilities.invokeAndWait(() -> now.set(status.getText()));
      texts.add(now.get());
    }
    return texts;
  }

  // The texts of the items of a menu, in order.
  private static List<String> menuEntries(JMenuItem menu) throws Exception {
    List<String> names = new ArrayList<>();
    SwingUtilities.invokeAndWait(() -> {
      for (MenuElement e : ((JMenu) menu).getPopupMenu().getSubElements()) {
        if (e instanceof JMenuItem) names.add(((JMenuItem) e).getText());
      }
    });
    return names;
  }

  // Chooses each spanning tree of the menu in turn, lays the graph out
  // again along it (Rendering -> Update) and reports where treesNode is.
  private static void reportTrees(Robot robot, JFrame frame, Component canvas) throws Exception {
    List<String> names = new ArrayList<>();
    JMenu menu = (JMenu) item(frame, "Spanning Tree");
    SwingUtilities.invokeAndWait(() -> {
      for (int i = 0; i < menu.getItemCount(); i++) names.add(menu.getItem(i).getText());
    });
    if (names.isEmpty()) fail("the Spanning Tree menu is empty");
    for (String name : names) {
      JMenuItem tree = item(frame, "Spanning Tree", name);
      click(tree);
      if (!tree.isSelected()) fail("Spanning Tree -> " + name + " is off");
      clickLater(item(frame, "Rendering", "Update"));
      Thread.sleep(200);
      waitForDrawing(robot, canvas);
      H3Graph graph = (H3Graph) field(walrus, "m_graph");
      int node = -1;
      for (int n = 0; n < graph.getNumNodes(); n++) {
        if (graph.getNodeID(n) == treesNode) node = n;
      }
      if (node < 0) fail("Walrus has no node " + treesNode);
      int depth = 0;
      for (int n = node; graph.getNodeParent(n) != -1; n = graph.getNodeParent(n)) depth++;
      javax.vecmath.Point3d at = new javax.vecmath.Point3d();
      graph.getNodeLayoutCoordinates(node, at);
      report.println(
          String.format("tree %s depth %d at %.6f %.6f %.6f", name, depth, at.x, at.y, at.z));
    }
  }

  // The canvas once the render loop is idle with something drawn, and two
  // captures in a row are the same. (The loop starts idle, before anything
  // is drawn; a menu action leaves the idle state before it returns.)
  private static BufferedImage waitForDrawing(Robot robot, Component canvas) throws Exception {
    long end = System.currentTimeMillis() + TIMEOUT_MS;
    BufferedImage last = null;
    while (System.currentTimeMillis() < end) {
      Thread.sleep(100);
      failOnTrouble();
      if (!renderLoopIdle()) {
        last = null;
        continue;
      }
      BufferedImage now = capture(robot, canvas);
      if (last != null && drawn(now) > 0 && same(last, now)) return now;
      last = now;
    }
    fail("nothing drawn within " + TIMEOUT_MS / 1000 + " s");
    return null;
  }

  // Whether Walrus's render loop is in its idle state, which it enters when
  // everything is drawn. The state changes under the loop's own lock.
  private static boolean renderLoopIdle() throws Exception {
    Object loop = field(walrus, "m_renderLoop");
    if (loop == null) return false;
    synchronized (loop) { return field(loop, "m_state").equals(field(loop, "STATE_IDLE")); }
  }

  private static Object field(Object o, String name) throws Exception {
    Field f = o.getClass().getDeclaredField(name);
    f.setAccessible(true);
    return f.get(o);
  }

  private static BufferedImage capture(Robot robot, Component c) throws Exception {
    Rectangle r = new Rectangle();
    SwingUtilities.invokeAndWait(
        () -> r.setBounds(new Rectangle(c.getLocationOnScreen(), c.getSize())));
    return robot.createScreenCapture(r);
  }

  private static boolean same(BufferedImage a, BufferedImage b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
    for (int y = 0; y < a.getHeight(); y++) {
      for (int x = 0; x < a.getWidth(); x++) {
        if (a.getRGB(x, y) != b.getRGB(x, y)) return false;
      }
    }
    return true;
  }

  private static int brightness(int c) {
    return Math.max(c >> 16 & 255, Math.max(c >> 8 & 255, c & 255));
  }

  private static int drawn(BufferedImage img) {
    int n = 0;
    for (int y = 0; y < img.getHeight(); y++) {
      for (int x = 0; x < img.getWidth(); x++) {
        if (brightness(img.getRGB(x, y)) > BACKGROUND) n++;
      }
    }
    return n;
  }

  // "DRAWN MATCHED SEEN COLOURS", as the head of this file says.
  private static String pixelReport(BufferedImage img) throws IOException {
    List<Integer> expected = new ArrayList<>();
    if (colors != null) {
      for (String line : Files.readAllLines(new File(colors).toPath())) {
        if (!line.isBlank()) expected.add(Integer.parseInt(line.trim()));
      }
    }
    boolean[] seen = new boolean[expected.size()];
    int drawn = 0, matched = 0;
    for (int y = 0; y < img.getHeight(); y++) {
      for (int x = 0; x < img.getWidth(); x++) {
        int p = img.getRGB(x, y) & 0xffffff;
        if (brightness(p) <= BACKGROUND) continue;
        drawn++;
        boolean any = false;
        for (int i = 0; i < expected.size(); i++) {
          if (shadeOf(p, expected.get(i))) {
            seen[i] = true;
            any = true;
          }
        }
        if (any) matched++;
      }
    }
    int seenCount = 0;
    for (boolean s : seen) seenCount += s ? 1 : 0;
    return drawn + " " + matched + " " + seenCount + " " + expected.size();
  }

  // Whether pixel p is colour c darkened toward the black background, as
  // Walrus's depth cueing fades what is far away: c scaled by 0.3 to 1,
  // within 12 in every channel.
  private static boolean shadeOf(int p, int c) {
    double[] pv = {p >> 16 & 255, p >> 8 & 255, p & 255};
    double[] cv = {c >> 16 & 255, c >> 8 & 255, c & 255};
    double dot = 0, norm = 0;
    for (int i = 0; i < 3; i++) {
      dot += pv[i] * cv[i];
      norm += cv[i] * cv[i];
    }
    if (norm == 0) return false;
    double k = dot / norm;
    if (k < 0.3 || k > 1.05) return false;
    for (int i = 0; i < 3; i++) {
      if (Math.abs(pv[i] - k * cv[i]) > 12) return false;
    }
    return true;
  }

  // Middle-clicks drawn pixels, brightest first, until the status bar shows
  // the attributes of a node other than the root (which has no name), and
  // reports them.
  private static void pickNode(Robot robot, JFrame frame, Component canvas, BufferedImage shot)
      throws Exception {
    JTextField status = waitFor("the status bar", () -> (JTextField) find(frame, "JTextField"));
    List<int[]> candidates = new ArrayList<>();
    for (int y = 0; y < shot.getHeight(); y += 3) {
      for (int x = 0; x < shot.getWidth(); x += 3) {
        int b = brightness(shot.getRGB(x, y));
        if (b > 100) candidates.add(new int[] {x, y, b});
      }
    }
    candidates.sort((a, b) -> Integer.compare(b[2], a[2]));
    String text = "";
    for (int i = 0; i < Math.min(candidates.size(), 200); i++) {
      press(robot, canvas, new Point(candidates.get(i)[0], candidates.get(i)[1]),
          InputEvent.BUTTON2_DOWN_MASK);
      AtomicReference<String> now = new AtomicReference<>();
      SwingUtilities.invokeAndWait(() -> now.set(status.getText()));
      text = now.get();
      if (text.contains(": ") && !text.contains("<<unavailable>>")) {
        report.println("picked " + text);
        return;
      }
    }
    fail("no node picked; the status bar says '" + text + "'");
  }

  // A click of a mouse button at a pixel of the canvas, once Walrus has
  // handled it: once the release has been dispatched, and with it Walrus's
  // handling of the press before it. (Robot.waitForIdle would wait as well,
  // but at times for seconds a click.)
  private static void press(Robot robot, Component canvas, Point at, int button) throws Exception {
    Point origin = new Point();
    SwingUtilities.invokeAndWait(() -> origin.setLocation(canvas.getLocationOnScreen()));
    int before = releases.get();
    robot.mouseMove(origin.x + at.x, origin.y + at.y);
    robot.mousePress(button);
    robot.mouseRelease(button);
    long end = System.currentTimeMillis() + TIMEOUT_MS;
    while (releases.get() == before) {
      if (System.currentTimeMillis() > end) fail("a click at " + at + " did not reach Walrus");
      Thread.sleep(2);
    }
    SwingUtilities.invokeAndWait(() -> {});
  }

  private static JFrame walrusFrame() {
    for (Frame f : Frame.getFrames()) {
      if (f instanceof JFrame && f.isShowing() && f.getTitle().startsWith("Walrus")) {
        return (JFrame) f;
      }
    }
    return null;
  }

  private static JFileChooser fileChooser() {
    for (Window w : Window.getWindows()) {
      Component c = w.isShowing() ? find(w, "JFileChooser") : null;
      if (c != null) return (JFileChooser) c;
    }
    return null;
  }

  // The first component in the tree under root whose class is simpleName.
  private static Component find(Component root, String simpleName) {
    if (root.getClass().getSimpleName().equals(simpleName)) return root;
    if (root instanceof Container) {
      for (Component c : ((Container) root).getComponents()) {
        Component f = find(c, simpleName);
        if (f != null) return f;
      }
    }
    return null;
  }

  // The menu item that the texts in path lead to from the menu bar.
  private static JMenuItem item(JFrame frame, String... path) throws Exception {
    AtomicReference<JMenuItem> found = new AtomicReference<>();
    SwingUtilities.invokeAndWait(() -> {
      MenuElement at = frame.getJMenuBar();
      for (String name : path) {
        MenuElement[] children = at instanceof JMenu ? ((JMenu) at).getPopupMenu().getSubElements()
                                                     : at.getSubElements();
        MenuElement next = null;
        for (MenuElement e : children) {
          if (e instanceof JMenuItem && ((JMenuItem) e).getText().equals(name)) next = e;
        }
        if (next == null) return;
        at = next;
      }
      found.set((JMenuItem) at);
    });
    if (found.get() == null) fail("Walrus has no menu item " + String.join(" -> ", path));
    return found.get();
  }

  // A click on an item that is not greyed out; what it does runs on the
  // event thread before this returns.
  private static void click(JMenuItem item) throws Exception {
    if (!item.isEnabled()) fail("the menu item " + item.getText() + " is greyed out");
    SwingUtilities.invokeAndWait(item::doClick);
  }

  // The same for an item that may open a dialog, which would block the
  // event thread until it is closed: the click is queued, and the caller
  // waits for what it does.
  private static void clickLater(JMenuItem item) throws Exception {
    if (!item.isEnabled()) fail("the menu item " + item.getText() + " is greyed out");
    SwingUtilities.invokeLater(item::doClick);
  }

  // Fails at once when Walrus has thrown an exception that nothing caught,
  // or shows a message dialog, which would wait for a user.
  private static void failOnTrouble() throws Exception {
    synchronized (log) {
      int at = log.indexOf("Exception in thread");
      if (at >= 0) {
        int end = log.indexOf("\n", at);
        fail("Walrus threw: " + log.substring(at, end < 0 ? log.length() : end));
      }
    }
    AtomicReference<String> message = new AtomicReference<>();
    SwingUtilities.invokeAndWait(() -> {
      for (Window w : Window.getWindows()) {
        Component pane = w.isShowing() ? find(w, "JOptionPane") : null;
        if (pane != null) message.set(String.valueOf(((JOptionPane) pane).getMessage()));
      }
    });
    if (message.get() != null) fail("Walrus shows a dialog: " + message.get());
  }

  // What probe returns, on the event thread, once it is not null.
  private static <T> T waitFor(String what, Callable<T> probe) throws Exception {
    long end = System.currentTimeMillis() + TIMEOUT_MS;
    while (System.currentTimeMillis() < end) {
      AtomicReference<T> v = new AtomicReference<>();
      SwingUtilities.invokeAndWait(() -> {
        try {
          v.set(probe.call());
        } catch (Exception e) {
          throw new IllegalStateException(e);
        }
      });
      if (v.get() != null) return v.get();
      failOnTrouble();
      Thread.sleep(50);
    }
    fail("no " + what + " within " + TIMEOUT_MS / 1000 + " s");
    return null;
  }

  private static void waitForLog(String line) throws Exception {
    long end = System.currentTimeMillis() + TIMEOUT_MS;
    while (System.currentTimeMillis() < end) {
      synchronized (log) {
        if (log.indexOf(line) >= 0) return;
      }
      failOnTrouble();
      Thread.sleep(50);
    }
    fail("Walrus did not print '" + line + "' within " + TIMEOUT_MS / 1000 + " s");
  }

  // Ends the process at once: Walrus's threads would keep it alive.
  private static void fail(String why) {
    report.println("walrus driver: " + why);
    report.flush();
    Runtime.getRuntime().halt(1);
  }

  // Writes to the log file and keeps a copy for waitForLog.
  private static final class LogStream extends OutputStream {
    private final OutputStream file;

    LogStream(OutputStream file) { this.file = file; }

    @Override
    public synchronized void write(int b) throws IOException {
      write(new byte[] {(byte) b}, 0, 1);
    }

    @Override
    public synchronized void write(byte[] b, int off, int len) throws IOException {
      file.write(b, off, len);
      synchronized (log) { log.append(new String(b, off, len, StandardCharsets.ISO_8859_1)); }
    }

    @Override
    public synchronized void flush() throws IOException {
      file.flush();
    }
  }
}
